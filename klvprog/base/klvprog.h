// Process-wide services of the core library: start-up with the program object,
// user messages, the owner of message boxes, assertions, memory, clipboard and
// accelerator tables. None of them throws.
#pragma once
#include <cstdint>
#include "imsgbox.h"
#include "istring.h"
#include "klvdefs.h"
#include "klvstring.h"

class KLVProgram;
class IWindow;

// Keeps the program object for the library (null forgets it), loads its title and
// decides whether the lock file is used. Always 0.
int KLVProgInit(KLVProgram* program, int startHelp);
// The program object given to KLVProgInit, or null before start-up.
KLVProgram* KLVGetProgram();

struct KLVMsg {
  static int userMsg(unsigned long stringId, IMessageBox::Style style, IWindow* owner = nullptr);
  static int userMsg(IString text, IMessageBox::Style style, IWindow* owner = nullptr);
  static int userMsg(const KLVString& text, IMessageBox::Style style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const KLVString& text, IWindow* owner, IMessageBox::Style style) {
    return userMsg(IString(text), style, owner);
  }
  static int userMsg(const char* text, IMessageBox::Style style, IWindow* owner = nullptr) {
    return userMsg(IString(text), style, owner);
  }
};

// Message-box styles used throughout the system.
namespace KLVStyle {
constexpr IMessageBox::Style failure = IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::moveable;
constexpr IMessageBox::Style notice = IMessageBox::okButton | IMessageBox::informationIcon | IMessageBox::moveable;
constexpr IMessageBox::Style question = IMessageBox::yesNoButton | IMessageBox::queryIcon | IMessageBox::moveable;
constexpr IMessageBox::Style questionCancel =
    IMessageBox::yesNoCancelButton | IMessageBox::queryIcon | IMessageBox::moveable;
}

IWindow* GetCurWindow();

int pmassertFunction(int line, const char* file, const char* expression, const char* message, int canContinue);

// pmassert: a check that may not continue; pmassertContinue: the user may go on.
#define pmassert(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 0))
#define pmassertContinue(expr) \
  ((expr) ? 0 : pmassertFunction(__LINE__, __FILE_NAME__, #expr, nullptr, 1))

int RamControl(unsigned int options, unsigned int command, void** pointer, unsigned int size);
enum : unsigned int { RAM_ALLOCATE = 1, RAM_FREE = 2, RAM_RESIZE = 3 };

int ClipboardControl(unsigned int options, unsigned int operation, IString text);
int AcceleratorTableControl(unsigned int options, unsigned int operation, IWindow* window, unsigned short tableId);

// Integers and amounts of money as text: digits, digits read back, and words.
// Plain constants rather than enumerators, so that callers may mix them with
// numbers in a conditional expression.
constexpr unsigned int FORMAT_TO_DIGITS = 4;      // value to text
constexpr unsigned int FORMAT_FROM_DIGITS = 5;    // text to value
constexpr unsigned int FORMAT_TO_WORDS = 23;      // value to English words
constexpr unsigned int FORMAT_UNSIGNED = 0x02;    // integers: the value is unsigned
constexpr unsigned int FORMAT_INNER = 0x08;       // integers: an inner part of a spelling (zero spells as nothing)
constexpr unsigned int FORMAT_NO_CURRENCY = 0x04; // money words: leave out the currency word
constexpr unsigned int FORMAT_SEPARATORS = 0x10;  // money digits: thousands separators
// The text buffer is the output of operations 4 and 23 and the input of operation 5;
// the caller provides at least 256 bytes. A null format takes the default.
int FormatInt32(unsigned int options, unsigned int operation, const char* format, int32_t* value, char* text,
                int maxLength);
int FormatInt16(unsigned int options, unsigned int operation, const char* format, int16_t* value, char* text,
                int maxLength);
int FormatInt8(unsigned int options, unsigned int operation, const char* format, int8_t* value, char* text,
               int maxLength);
// 0; 10009 when the amount is outside the range of the requested form; 10008 when
// its cents cannot be read as two digits.
int FormatMoney(unsigned int options, unsigned int operation, const char* format, double* amount, char* text,
                int maxLength);
double TruncateMoney(double amount);     // to whole cents toward zero
double RoundMoney(double amount);        // to whole cents, halves away from zero
double RoundMoney5Down(double amount);   // to whole cents, halves toward zero
int CompareMoney(double a, double b);    // 1 when both round to the same cents

// Help menu entries that are not help panels: "No tutorial is currently
// available.", and the product-information window (not as the logo).
void HelpTutorial();
void HelpProductInfo();
