/*
 * A printf-style formatter for char16_t text. AppendFormatV walks the format, collects flags,
 * width, precision and length letters into a Spec, and hands each conversion to FormatInteger,
 * FormatFloat or inline code for %c and %s. Emit places the width padding around a prefix and
 * body. Integer digits come from Digits, while floating values go through std::snprintf with a
 * rebuilt narrow format. BoundedFormatV formats into a std::u16string first and only then copies
 * into the caller's fixed buffer, so a result is cut only at its end.
 */
#include "frame/wide_format.h"

#include <cstdint>
#include <cstdio>

namespace {

struct Spec {
  bool left = false, zero = false, plus = false, space = false, alt = false;
  int width = 0;
  // -1 means no precision was given, which is distinct from an explicit ".0".
  int precision = -1;
};

void Pad(std::u16string& out, size_t count, char16_t c) { out.append(count, c); }

// Writes `body` (digits or text) with sign/prefix, honouring width and flags.
void Emit(std::u16string& out, const Spec& spec, const std::u16string& prefix,
          const std::u16string& body, bool numeric) {
  size_t length = prefix.size() + body.size();
  size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
  // Example with width 6, prefix "-" and body "42": fill is 3, giving "-42   " left-aligned,
  // "-00042" zero-filled and "   -42" otherwise.
  size_t fill = width > length ? width - length : 0;
  if (spec.left) {
    out += prefix;
    out += body;
    Pad(out, fill, u' ');
  } else if (spec.zero && numeric) {
    out += prefix;
    Pad(out, fill, u'0');
    out += body;
  } else {
    Pad(out, fill, u' ');
    out += prefix;
    out += body;
  }
}

std::u16string Digits(uint64_t value, unsigned base, bool upper, int precision) {
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string digits;
  // With precision 0, a value of 0 prints no digits at all.
  if (value == 0 && precision != 0) digits = u"0";
  while (value != 0) {
    digits.insert(digits.begin(), static_cast<char16_t>(set[value % base]));
    value /= base;
  }
  // Precision pads with leading zeros: 255 in base 16 is "ff", and "00ff" with precision 4.
  if (precision > 0 && digits.size() < static_cast<size_t>(precision))
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), u'0');
  return digits;
}

void FormatInteger(std::u16string& out, Spec spec, char16_t conversion, va_list& args,
                   int longness) {
  bool isSigned = conversion == u'd' || conversion == u'i';
  uint64_t magnitude;
  bool negative = false;
  if (isSigned) {
    // Only two or more "l" letters read a 64-bit argument; one "l" or none reads an int.
    int64_t value = longness >= 2 ? va_arg(args, long long) : va_arg(args, int);
    negative = value < 0;
    // Negating in unsigned arithmetic gives 2^63 for the most negative value without signed
    // overflow.
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    magnitude = longness >= 2 ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
  }
  unsigned base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
  std::u16string prefix;
  if (negative)
    prefix = u"-";
  else if (isSigned && spec.plus)
    prefix = u"+";
  else if (isSigned && spec.space)
    prefix = u" ";
  // "#" adds the prefix only for nonzero hex values: 255 gives "0xff", but 0 gives "0". Octal gets
  // no prefix.
  if (spec.alt && base == 16 && magnitude != 0) prefix += conversion == u'X' ? u"0X" : u"0x";
  // A precision turns zero fill off, so "%05.3d" of 7 gives "  007".
  if (spec.precision >= 0) spec.zero = false;
  Emit(out, spec, prefix, Digits(magnitude, base, conversion == u'X', spec.precision), true);
}

void FormatFloat(std::u16string& out, const Spec& spec, char16_t conversion, va_list& args) {
  double value = va_arg(args, double);
  char format[32];
  char* f = format;
  *f++ = '%';
  if (spec.left) *f++ = '-';
  if (spec.zero) *f++ = '0';
  if (spec.plus) *f++ = '+';
  if (spec.space) *f++ = ' ';
  if (spec.alt) *f++ = '#';
  *f++ = '*';
  *f++ = '.';
  *f++ = '*';
  *f++ = static_cast<char>(conversion);
  *f = 0;
  char text[512];
  int n = std::snprintf(text, sizeof text, format, spec.width,
                        spec.precision < 0 ? 6 : spec.precision, value);
  if (n < 0) return;
  // Output is limited to what snprintf stored in the 512-byte buffer. Each narrow byte becomes one
  // char16_t unit.
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; ++i)
    out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

}  // namespace

void AppendFormatV(std::u16string& out, const char16_t* format, va_list args) {
  va_list ap;
  // The copy leaves the caller's list unconsumed. Helpers take `ap` by reference, so each
  // conversion advances it.
  va_copy(ap, args);
  for (const char16_t* p = format; p != nullptr && *p != 0; ++p) {
    if (*p != u'%') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == u'%') {
      out += u'%';
      continue;
    }
    Spec spec;
    // Flags may come in any order and may repeat.
    for (;; ++p) {
      if (*p == u'-')
        spec.left = true;
      else if (*p == u'0')
        spec.zero = true;
      else if (*p == u'+')
        spec.plus = true;
      else if (*p == u' ')
        spec.space = true;
      else if (*p == u'#')
        spec.alt = true;
      else
        break;
    }
    if (*p == u'*') {
      spec.width = va_arg(ap, int);
      // A negative "*" width means left alignment with its absolute value, as in printf.
      if (spec.width < 0) {
        spec.left = true;
        spec.width = -spec.width;
      }
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') spec.width = spec.width * 10 + (*p++ - u'0');
    }
    if (*p == u'.') {
      ++p;
      spec.precision = 0;
      if (*p == u'*') {
        // A negative "*" precision fails the ">= 0" and "> 0" tests below, so it acts as if no
        // precision was given.
        spec.precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9') spec.precision = spec.precision * 10 + (*p++ - u'0');
      }
    }
    int longness = 0;
    // The h, w and z letters are skipped without effect; each "l" counts, so "ll" gives 2.
    while (*p == u'l' || *p == u'h' || *p == u'w' || *p == u'z') {
      if (*p == u'l') ++longness;
      ++p;
    }
    char16_t conversion = *p;
    switch (conversion) {
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o': FormatInteger(out, spec, conversion, ap, longness); break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': FormatFloat(out, spec, conversion, ap); break;
      case u'c': {
        // The character arrives promoted to int and is narrowed back to one unit.
        char16_t c = static_cast<char16_t>(va_arg(ap, int));
        Emit(out, spec, u"", std::u16string(1, c), false);
        break;
      }
      case u's':
      case u'S': {
        const char16_t* s = va_arg(ap, const char16_t*);
        // %s and %S both take char16_t text, and a null pointer prints "(null)". A precision keeps
        // at most that many units.
        std::u16string text = s == nullptr ? u"(null)" : s;
        if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
          text.resize(static_cast<size_t>(spec.precision));
        Emit(out, spec, u"", text, false);
        break;
      }
      case 0:
        --p;  // a lone % at the end: stop at the terminator
        break;
      default:
        // An unknown conversion is copied as written ("%q" stays "%q"), and its flags and width
        // are dropped.
        out += u'%';
        out += conversion;
        break;
    }
  }
  va_end(ap);
}

int BoundedFormatV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args) {
  // Nothing can be written without a buffer; a null format still leaves an empty terminated
  // buffer.
  if (buffer == nullptr || capacity == 0) return -1;
  if (format == nullptr) {
    buffer[0] = 0;
    return -1;
  }
  std::u16string text;
  AppendFormatV(text, format, args);
  bool fits = text.size() < capacity;
  size_t n = fits ? text.size() : capacity - 1;
  text.copy(buffer, n);
  buffer[n] = 0;
  // Too long a text is still stored, cut and terminated, but the result is -1. With capacity 4,
  // "hello" becomes "hel".
  return fits ? static_cast<int>(n) : -1;
}

// The variadic wrapper has the same results as BoundedFormatV.
int BoundedFormat(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int result = BoundedFormatV(buffer, capacity, format, args);
  va_end(args);
  return result;
}
