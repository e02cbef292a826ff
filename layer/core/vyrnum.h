#pragma once
// Numbers as text: the one parser of the layer (decimal point and decimal
// comma alike, blanks allowed between sign, digits and exponent), the
// normaliser of printed numbers, the formatters built on printf, and three
// small numeric helpers.
#include <cstddef>
#include <cstdint>

// 1 when the text begins with a number: after blanks, an optional sign with
// blanks after it and an optional decimal separator, a digit follows.
int vyrIsNumber(const char *text);
// 1 when the whole text is one number, with nothing but blanks after it.
int vyrIsNumberOnly(const char *text);
// Parses a number at the start of the text; on 0, *out holds what was read
// before the failure.
int vyrStrToReal(const char *text, double *out);
// 0 when the text is no number.
double vyrAtof(const char *text);

// Rewrites a printed number in place: precision digits after the separator,
// rounded on the decimal string, padded with zeros or trimmed of them, with
// "," or "." as the separator. A result that would not fit in `size` bytes
// (terminator included) leaves the buffer unchanged.
void vyrNumFormat(char *buffer, size_t size, int16_t precision, int16_t round, int16_t pad, int16_t comma,
                  int16_t trim);
// Prints with "%.*E" (exponent) or "%.*f", then normalises (rounded, trimmed).
// A text longer than the buffer is written in the exponent form instead, and
// cut to the buffer only when even that does not fit.
void vyrRealToStr(char *buffer, size_t size, double value, int16_t precision, int16_t comma, int16_t exponent);
// Exponent form when asked or when |value| lies above 1e6 or below 1e-6
// (0 excepted); 11 decimals below 1, else 4.
void vyrRealToStrAuto(char *buffer, size_t size, double value, int16_t comma, int16_t exponent);

double vyrFactorial(int16_t n);
// sin and cos of whole degrees times 32767.
int16_t vyrISin(int16_t degrees);
int16_t vyrICos(int16_t degrees);
