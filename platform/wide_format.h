// printf-style formatting of UTF-16 formats: %s takes a UTF-16 string, %c a
// UTF-16 unit, %d %i %u %x %X %o a 32-bit integer, %f %e %g a double; the
// flags - 0 + blank #, widths and precisions (also *) as in the C library.
// A null %s prints "(null)".
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Appends the formatted text to `out`.
void AppendFormatV(std::u16string& out, const char16_t* format, va_list args);

// Like the C library's wide swprintf with a size: at most `capacity`
// characters including the terminating NUL are written. Returns the length
// written, or -1 when the text did not fit (it is then cut and terminated)
// or an argument is null.
int BoundedFormat(char16_t* buffer, size_t capacity, const char16_t* format, ...);
int BoundedFormatV(char16_t* buffer, size_t capacity, const char16_t* format, va_list args);
