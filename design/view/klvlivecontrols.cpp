/*
 * Loads the pictures that controls name by file, checking the name first so that a path never
 * reaches the loader.
 */
#include "klvlivecontrols.h"

#include <string>
#include "klvgraphics.h"
#include "klvprog.h"

bool IsBareIconFileName(const KLVString& fileName) {
  const std::string name = fileName.std();
  if (name.empty() || name == "." || name == "..") return false;
  // The colon is barred as well, since a drive prefix as in "c:logo.bmp" contains no slash.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find(':') == std::string::npos;
}

IBitmapHandle DesignBitmapFile(const KLVString& fileName) {
  if (IsBareIconFileName(fileName)) return LoadBitmapFile(fileName, 0);   // reports a missing or bad file itself
  KLVMsg::userMsg(KLVString("Unable to find bitmap or icon file '") + fileName + "'.  It will not be loaded.",
                  KLVStyle::failure, nullptr);
  return IBitmapHandle();
}
