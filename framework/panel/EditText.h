// The edit box's text rules on its 8-bit buffer: inserting and removing one character
// under the box's length limit, and the character boundary nearest to a click. Free of
// windows.h; used by CDXEditBox on the UI thread.
#pragma once

#include <cstdlib>

// Puts c at p (0 <= p <= maxLength, else nothing) and shifts the characters behind it
// one place right; the text is then cut to maxLength characters, so in a full box the
// last character drops off and a character put at maxLength is lost. The buffer holds
// at least maxLength + 1 bytes.
void EditInsertChar(char* text, int maxLength, int p, char c);

// Removes the character at p (0 <= p < the text's length, else nothing) after cutting
// the text to maxLength characters.
void EditRemoveChar(char* text, int maxLength, int p);

// The boundary nearest to x (pixels from the text's left) in a text of `length`
// characters, where widthOf(n) is the width of the first n characters. x at or beyond
// one pixel before the end gives the length; an empty text gives -1 for any x left of
// that. Otherwise the boundaries are walked from 0 while the distance falls, so ties
// keep the earlier one and the end is only reached by the first rule.
template <class WidthOf>
int NearestCharBoundary(int length, int x, WidthOf widthOf) {
  if (x >= widthOf(length) - 1) return length;
  if (length == 0) return -1;
  int best = 10000;
  int i = 0;
  for (; i < length; ++i) {
    const int d = std::abs(widthOf(i) - x);
    if (d >= best) break;
    best = d;
  }
  return i - 1;
}
