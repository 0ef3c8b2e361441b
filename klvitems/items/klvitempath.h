// File names beside a table's files, made by plain text operations with the
// results of std::filesystem::path on this platform ("/" the only separator):
// they run at every open of a data directory.
#pragma once
#include <string>
#include <string_view>

namespace KLVItemPath {

// Where the last component (the file name) begins.
inline size_t FileNameStart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// Where the extension of the file name begins (its dot), or the path's end when
// it has none: "." and ".." have none, nor does a name whose only dot leads it.
inline size_t ExtensionStart(std::string_view path) {
  const size_t start = FileNameStart(path);
  const std::string_view name = path.substr(start);
  if (name == "." || name == "..") return path.size();
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? path.size() : start + dot;
}

// path(p).replace_extension(extension), extension with its dot.
inline std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::string out(path.substr(0, ExtensionStart(path)));
  out += extension;
  return out;
}

// path(p).replace_filename(name).
inline std::string ReplaceFileName(std::string_view path, std::string_view name) {
  std::string out(path.substr(0, FileNameStart(path)));
  out += name;
  return out;
}

// path(p).stem().
inline std::string Stem(std::string_view path) {
  const size_t start = FileNameStart(path);
  return std::string(path.substr(start, ExtensionStart(path) - start));
}

}  // namespace KLVItemPath
