#include "platform/wide_format.h"

#include <cstdint>
#include <cstdio>

namespace {

struct Directive {
  bool left = false, zero = false, plus = false, space = false, alt = false;
  int width = 0;
  int precision = -1;
};

void Pad(std::u16string& out, size_t count, char16_t c) { out.append(count, c); }

// Writes `body` (digits or text) with sign/prefix, honouring width and flags.
void Emit(std::u16string& out, const Directive& directive, const std::u16string& prefix,
          const std::u16string& body, bool numeric) {
  size_t length = prefix.size() + body.size();
  size_t width = directive.width > 0 ? static_cast<size_t>(directive.width) : 0;
  size_t fill = width > length ? width - length : 0;
  if (directive.left) {
    out += prefix;
    out += body;
    Pad(out, fill, u' ');
  } else if (directive.zero && numeric) {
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
  if (value == 0 && precision != 0) digits = u"0";
  while (value != 0) {
    digits.insert(digits.begin(), static_cast<char16_t>(set[value % base]));
    value /= base;
  }
  if (precision > 0 && digits.size() < static_cast<size_t>(precision))
    digits.insert(0, static_cast<size_t>(precision) - digits.size(), u'0');
  return digits;
}

void FormatInteger(std::u16string& out, Directive directive, char16_t conversion, va_list& args,
                   int longness) {
  bool isSigned = conversion == u'd' || conversion == u'i';
  uint64_t magnitude;
  bool negative = false;
  if (isSigned) {
    int64_t value = longness >= 2 ? va_arg(args, long long) : va_arg(args, int);
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  } else {
    magnitude = longness >= 2 ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
  }
  unsigned base = conversion == u'o' ? 8 : (conversion == u'x' || conversion == u'X') ? 16 : 10;
  std::u16string prefix;
  if (negative)
    prefix = u"-";
  else if (isSigned && directive.plus)
    prefix = u"+";
  else if (isSigned && directive.space)
    prefix = u" ";
  if (directive.alt && base == 16 && magnitude != 0) prefix += conversion == u'X' ? u"0X" : u"0x";
  if (directive.precision >= 0) directive.zero = false;
  Emit(out, directive, prefix, Digits(magnitude, base, conversion == u'X', directive.precision),
       true);
}

void FormatFloat(std::u16string& out, const Directive& directive, char16_t conversion,
                 va_list& args) {
  double value = va_arg(args, double);
  char format[32];
  char* f = format;
  *f++ = '%';
  if (directive.left) *f++ = '-';
  if (directive.zero) *f++ = '0';
  if (directive.plus) *f++ = '+';
  if (directive.space) *f++ = ' ';
  if (directive.alt) *f++ = '#';
  *f++ = '*';
  *f++ = '.';
  *f++ = '*';
  *f++ = static_cast<char>(conversion);
  *f = 0;
  char text[512];
  int n = std::snprintf(text, sizeof text, format, directive.width,
                        directive.precision < 0 ? 6 : directive.precision, value);
  if (n < 0) return;
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; ++i)
    out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

}  // namespace

void AppendFormatV(std::u16string& out, const char16_t* format, va_list args) {
  va_list ap;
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
    Directive directive;
    for (;; ++p) {
      if (*p == u'-')
        directive.left = true;
      else if (*p == u'0')
        directive.zero = true;
      else if (*p == u'+')
        directive.plus = true;
      else if (*p == u' ')
        directive.space = true;
      else if (*p == u'#')
        directive.alt = true;
      else
        break;
    }
    if (*p == u'*') {
      directive.width = va_arg(ap, int);
      if (directive.width < 0) {
        directive.left = true;
        directive.width = -directive.width;
      }
      ++p;
    } else {
      while (*p >= u'0' && *p <= u'9') directive.width = directive.width * 10 + (*p++ - u'0');
    }
    if (*p == u'.') {
      ++p;
      directive.precision = 0;
      if (*p == u'*') {
        directive.precision = va_arg(ap, int);
        ++p;
      } else {
        while (*p >= u'0' && *p <= u'9')
          directive.precision = directive.precision * 10 + (*p++ - u'0');
      }
    }
    int longness = 0;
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
      case u'o': FormatInteger(out, directive, conversion, ap, longness); break;
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': FormatFloat(out, directive, conversion, ap); break;
      case u'c': {
        char16_t c = static_cast<char16_t>(va_arg(ap, int));
        Emit(out, directive, u"", std::u16string(1, c), false);
        break;
      }
      case u's':
      case u'S': {
        const char16_t* s = va_arg(ap, const char16_t*);
        std::u16string text = s == nullptr ? u"(null)" : s;
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision))
          text.resize(static_cast<size_t>(directive.precision));
        Emit(out, directive, u"", text, false);
        break;
      }
      case 0:
        --p;  // a lone % at the end: stop at the terminator
        break;
      default:
        out += u'%';
        out += conversion;
        break;
    }
  }
  va_end(ap);
}

int BoundedFormatV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args) {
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
  return fits ? static_cast<int>(n) : -1;
}

int BoundedFormat(char16_t* buffer, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  int result = BoundedFormatV(buffer, capacity, format, args);
  va_end(args);
  return result;
}
