/*
 * Keeps an installation's options in memory and moves them between the options file, the label
 * position file and the user profile. Label formats and file types travel through pack and unpack,
 * while printer, modem port, experience level and date format are kept in the profile, so load and
 * useDefaults finish with readProfile. The defaults are set before the profile is read, so that
 * profile values win. save first packs into a trial buffer and gives up before touching the file
 * or the profile if the result is too long. The label positions have a file class of their own,
 * which opens and closes its file within each call.
 */
#include "klvfwoptions.h"
#include <cstring>
#include <string>
#include "iexcept.h"
#include "imsgbox.h"
#include "iprofile.h"
#include "klvdate.h"
#include "klvfwcommon.h"
#include "klvpack.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "print.h"

namespace {
const char* const kApplication = "Fernwick";

struct DefaultFormat {
  const char* name;
  int count1, count2;
  int measures[6];
};
// setDefaults copies these rows by index, so their order here is the order of the formats in the
// options file. The four user defined rows start with zero counts and measures.
const DefaultFormat defaultFormats[FW_LABEL_FORMATS] = {
    {"Avery 5160/5260 Address", 3, 10, {86, 165, 678, 343, 785, 419}},
    {"Avery 5161/5261 Address", 2, 10, {79, 165, 1019, 343, 1143, 419}},
    {"Avery 5162/5262 Address", 2, 7, {79, 249, 1019, 511, 1143, 587}},
    {"Avery 4013 Address", 1, 12, {135, 38, 947, 201, 0, 292}},
    {"Avery 4143 Address", 2, 12, {216, 38, 1156, 201, 1257, 292}},
    {"Avery 4145 Address", 1, 6, {165, 38, 978, 201, 0, 292}},
    {"Avery 4146 Address", 1, 4, {135, 38, 1074, 328, 0, 419}},
    {"Avery 4162/4163 Address", 1, 6, {135, 38, 947, 201, 0, 292}},
    {"User Defined Labels - 1", 0, 0, {0, 0, 0, 0, 0, 0}},
    {"User Defined Labels - 2", 0, 0, {0, 0, 0, 0, 0, 0}},
    {"User Defined Labels - 3", 0, 0, {0, 0, 0, 0, 0, 0}},
    {"User Defined Labels - 4", 0, 0, {0, 0, 0, 0, 0, 0}},
};

IWindow* mainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

std::string systemPrinter() {
  KLVPrinter printer("", "", 0);
  return printer.status > 0 ? std::string() : std::string(printer.queueName);
}

// Readers that stop at the end of the data instead of reading past it.
bool readText(KLVPackBuffer& b, KLVString* to) {
  // A null target still consumes the text, which is how unpack steps over entries it has no room
  // for.
  if (!FwHasText(b)) return false;
  KLVString text;
  b.unpackString(text);
  if (to) *to = text;
  return true;
}
bool readInt(KLVPackBuffer& b, int bytes, KLVInt* to) {
  if (!FwHasBytes(b, static_cast<size_t>(bytes))) return false;
  uint32_t v = 0;
  b.unpackInt(v, bytes);
  if (to) to->value = static_cast<int32_t>(v);
  return true;
}
}  // namespace

int AContactLabelFile::read() {
  // The table must be filled before the open, because a file that open has just created gets these
  // ones written to it.
  std::memset(table, 1, sizeof table);
  int rc = open(KLVString(FwFilePath("fLabel.dbo").c_str()), KLVFile::openSharedCreate);
  if (IsError(rc)) {
    KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_LABEL_FILE), KLVStyle::failure, mainWindow());
    return rc;
  }
  if (rc == RC_FILE_CREATED) writeBlock(0, sizeof table, table);
  else readBlock(0, sizeof table, table);
  close();
  return RC_OK;
}

int AContactLabelFile::write(int n) {
  int rc = open(KLVString(FwFilePath("fLabel.dbo").c_str()), KLVFile::openSharedReadWrite);
  if (IsError(rc)) {
    KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_LABEL_FILE), KLVStyle::failure, mainWindow());
    return rc;
  }
  // Each format owns two bytes, so n = 3 writes table[4] and table[5] at file offset 4. An n
  // outside 0 to 12 writes nothing and still returns RC_OK.
  if (n == 0) writeBlock(0, sizeof table, table);
  else if (n >= 1 && n <= FW_LABEL_FORMATS) writeBlock(static_cast<unsigned long>(2 * (n - 1)), 2, table + 2 * (n - 1));
  close();
  return RC_OK;
}

AContactOptions::AContactOptions(const char* name, unsigned long dataSize, KLVFile::openModes mode)
    : KLVDataFile(FwFilePath(name).c_str(), dataSize, mode) {}

int AContactOptions::init() {
  if (KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_NEW_OPTIONS),
                      IMessageBox::okCancelButton | IMessageBox::queryIcon | IMessageBox::moveable,
                      mainWindow()) == IMessageBox::cancel)
    return RC_FAILED;
  setDefaults();
  return RC_OK;
}

void AContactOptions::setDefaults() {
  defaultPrinter = systemPrinter().c_str();
  modemPort.value = experienceLevel.value = dateFormat.value = 1;
  for (int i = 0; i < FW_LABEL_FORMATS; ++i) {
    const DefaultFormat& d = defaultFormats[i];
    labelFormats[i].name = d.name;
    labelFormats[i].count1.value = d.count1;
    labelFormats[i].count2.value = d.count2;
    for (int m = 0; m < 6; ++m) labelFormats[i].measures[m].value = d.measures[m];
  }
  for (AContactFileType& t : fileTypes) {
    t.name = "<Not Set>";
    t.program = "";
  }
}

int AContactOptions::load() {
  KLVDataFile::load();
  readProfile();
  return RC_OK;
}

int AContactOptions::useDefaults() {
  setDefaults();
  readProfile();
  return RC_OK;
}

// An exception at any key puts all four settings back to their defaults, including those already
// read: a modem port of 3 becomes 1 again if the next key throws.
void AContactOptions::readProfile() {
  try {
    IProfile profile = IProfile::userProfile();
    IString printer = profile.elementWithKey("Default Printer", kApplication);
    if (printer.length()) defaultPrinter = printer.c_str();
    for (auto [key, member] : {std::pair<const char*, KLVInt*>{"Modem Port", &modemPort},
                               {"Experience Level", &experienceLevel},
                               {"Date Format", &dateFormat}}) {
      long v = profile.integerWithKey(key, kApplication, 0);
      // Zero and negative numbers leave the member as it was, so defaults set before the call
      // survive.
      if (v > 0) member->value = static_cast<int32_t>(v);
    }
  } catch (const IException&) {
    defaultPrinter = systemPrinter().c_str();
    modemPort.value = experienceLevel.value = dateFormat.value = 1;
  }
}

int AContactOptions::save(unsigned int how) {
  // A cut options file would lose its last texts: refuse what does not fit.
  KLVPackBuffer packed(size, 256);
  pack(packed);
  // The limit is inclusive: with a size of 836, 836 packed bytes are saved and 837 are refused.
  if (packed.curOffset > size) {
    KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_OPTIONS_TOO_LONG), KLVStyle::failure, mainWindow());
    return RC_FAILED;
  }
  if (how & 1) labelPositions.read();
  KLVDataFile::save(how);
  // The file has already been handed to KLVDataFile::save, so a profile failure is only reported
  // and the result stays RC_OK.
  try {
    IProfile profile = IProfile::userProfile();
    profile.addOrReplaceElementWithKey("Default Printer", IString(defaultPrinter.c_str()), kApplication);
    profile.addOrReplaceElementWithKey("Modem Port", static_cast<long>(modemPort.value), kApplication);
    profile.addOrReplaceElementWithKey("Experience Level", static_cast<long>(experienceLevel.value), kApplication);
    profile.addOrReplaceElementWithKey("Date Format", static_cast<long>(dateFormat.value), kApplication);
  } catch (const IException&) {
    KLVMsg::userMsg(static_cast<unsigned long>(FW_MSG_PROFILE_WRITE), KLVStyle::failure, mainWindow());
  }
  // Values other than 1 and 2 select format 0; a stored 3, for example, does so.
  KLVDate::setDefaultFormat(dateFormat.value == 1   ? KLVDate::Formats(1)
                            : dateFormat.value == 2 ? KLVDate::Formats(2)
                                                    : KLVDate::Formats(0));
  return RC_OK;
}

// unpack reads in exactly this order and these widths, so both must change together. The numbers
// take 1 + 12 * 14 + 1 = 170 bytes; in a file of 836 bytes that leaves 666 for the 32 texts.
void AContactOptions::pack(KLVPackBuffer& b) {
  b.packByte(FW_LABEL_FORMATS);
  for (AContactLabelFormat& f : labelFormats) {
    b.packString(f.name.c_str());
    b.packInt(static_cast<uint32_t>(f.count1.value), 1);
    b.packInt(static_cast<uint32_t>(f.count2.value), 1);
    for (KLVInt& m : f.measures) b.packInt(static_cast<uint32_t>(m.value), 2);
  }
  b.packByte(FW_FILE_TYPES);
  for (AContactFileType& t : fileTypes) {
    b.packString(t.name.c_str());
    b.packString(t.program.c_str());
  }
}

// Returning early leaves the remaining entries with the values they had before the call.
void AContactOptions::unpack(KLVPackBuffer& b) {
  // Entries past the room of a list are read over and dropped.
  KLVInt count{0, 8, 0, 0};
  if (!readInt(b, 1, &count)) return;
  // The loop follows the stored count, not the array size. With 14 stored formats the last two are
  // read into nothing, so that the next byte read is the file type count.
  for (int i = 0; i < count.value; ++i) {
    AContactLabelFormat* f = i < FW_LABEL_FORMATS ? &labelFormats[i] : nullptr;
    if (!readText(b, f ? &f->name : nullptr) || !readInt(b, 1, f ? &f->count1 : nullptr) ||
        !readInt(b, 1, f ? &f->count2 : nullptr))
      return;
    for (int m = 0; m < 6; ++m)
      if (!readInt(b, 2, f ? &f->measures[m] : nullptr)) return;
  }
  if (!readInt(b, 1, &count)) return;
  for (int i = 0; i < count.value; ++i) {
    AContactFileType* t = i < FW_FILE_TYPES ? &fileTypes[i] : nullptr;
    if (!readText(b, t ? &t->name : nullptr) || !readText(b, t ? &t->program : nullptr)) return;
  }
}
