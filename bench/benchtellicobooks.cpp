/*
 * Writes the benchmark's books as a Tellico XML document, streaming a fixed header, one entry per
 * generated book and the closing tags straight to the file, so no document tree is held in memory;
 * text values pass through the escaping helper on their way out.
 */
#include "benchtellicobooks.h"
#include <fstream>
#include <string>
#include "benchbooks.h"

namespace {

// Text for an element; a carriage return as a reference, since a reader
// turns a line's CR LF into LF.
std::string Xml(const std::string& text) {
  std::string out;
  // One pass over the input, so the ampersands of the references added here are not escaped again:
  // "a<b&c" becomes "a&lt;b&amp;c". Quotes stay as they are, which suits element text but not
  // attribute values.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

void WriteTellicoBooks(const char* file, int n) {
  std::ofstream out(file, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE tellico PUBLIC \"-//Robby Stephenson/DTD Tellico V11.0//EN\" "
         "\"http://periapsis.org/tellico/dtd/v11/tellico.dtd\">\n"
         "<tellico xmlns=\"http://periapsis.org/tellico/\" syntaxVersion=\"11\">\n"
         " <collection title=\"Books\" type=\"2\">\n"
         "  <fields>\n"
         "   <field name=\"_default\"/>\n"
         "  </fields>\n";
  // With n of 0 the loop adds nothing and the collection holds its field list only.
  for (int i = 0; i < n; ++i) {
    const BenchBook b = MakeBenchBook(i);
    out << "  <entry id=\"" << i + 1 << "\">\n"
        << "   <title>" << Xml(b.title) << "</title>\n"
        << "   <authors><author>" << Xml(b.author) << "</author></authors>\n"
        << "   <publisher>" << Xml(b.publisher) << "</publisher>\n"
        << "   <pub_year>" << b.year << "</pub_year>\n"
        << "   <isbn>" << b.isbn << "</isbn>\n"
        << "   <keywords><keyword>" << Xml(b.subject) << "</keyword></keywords>\n"
        << "   <comments>" << Xml(b.note) << "</comments>\n"
        << "  </entry>\n";
  }
  out << " </collection>\n</tellico>\n";
}
