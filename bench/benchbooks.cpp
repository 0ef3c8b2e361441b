/*
 * Makes book records from a number alone and writes them as CSV. MakeBenchBook draws nothing at
 * random, so the same i gives the same book in each run; WriteBooksCsv makes them one at a time
 * and has CsvValue quote the text fields.
 */
#include "benchbooks.h"
#include <fstream>

namespace {

// An ISBN-13 with its check digit, so that a program that checks it keeps it.
std::string Isbn(int i) {
  // The remainder keeps the number at nine digits, so twelve stand before the check digit. For i =
  // 0 the sum is 9 + 21 + 8 + 3 = 41 and the check digit 9.
  const std::string digits = "978" + std::to_string(100000000 + i % 900000000);
  int sum = 0;
  for (size_t k = 0; k < digits.size(); ++k) sum += (digits[k] - '0') * (k % 2 ? 3 : 1);
  return digits + std::to_string((10 - sum % 10) % 10);
}

std::string CsvValue(const std::string& value) {
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string quoted = "\"";
  for (char c : value) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + '"';
}

}  // namespace

BenchBook MakeBenchBook(int i) {
  static const char* const surnames[] = {"Dupré", "Müller", "Nuñez", "Lefèvre", "Åberg", "Çelik", "Novák"};
  static const char* const subjects[] = {"Histoire", "Poésie", "Théâtre", "Économie", "Géographie", "Musique"};
  const std::string year = std::to_string(1900 + i % 120);
  const char* const lineBreak = i % 50 == 0 ? "\r\n" : " — ";
  return {"The Book of " + std::to_string(i),
          std::string(surnames[i % 7]) + ", Writer " + std::to_string(i % 701),
          "House " + std::to_string(i % 37),
          year,
          Isbn(i),
          subjects[i % 6],
          "Première édition reliée, lue à Zürich en " + year + lineBreak +
              "des notes en marge, état très bon, exemplaire n° " + std::to_string(i)};
}

void WriteBooksCsv(const char* file, int n) {
  std::ofstream out(file, std::ios::binary);
  // The T ends the escape \xBF; a first header starting with a letter from A to F would be read as
  // part of it.
  out << "\xEF\xBB\xBFTitle,Author,Publisher,Year,ISBN,Subject,Notes\r\n";
  for (int i = 0; i < n; ++i) {
    const BenchBook b = MakeBenchBook(i);
    out << CsvValue(b.title) << ',' << CsvValue(b.author) << ',' << CsvValue(b.publisher) << ',' << b.year << ','
        << b.isbn << ',' << CsvValue(b.subject) << ',' << CsvValue(b.note) << "\r\n";
  }
}
