// The edit box's insert and remove rules.
#include "EditText.h"

#include <cstring>

void EditInsertChar(char* text, int maxLength, int p, char c) {
  if (p < 0 || p > maxLength) return;
  // Runs from the end down so that each character moves before it is overwritten: with p = 1,
  // "abc" becomes "abbc" before c goes in.
  for (int i = maxLength - 1; i > p; --i) text[i] = text[i - 1];
  text[p] = c;
  text[maxLength] = '\0';
}

void EditRemoveChar(char* text, int maxLength, int p) {
  if (p < 0 || p >= static_cast<int>(std::strlen(text))) return;
  text[maxLength] = '\0';
  for (int i = p; text[i] != '\0'; ++i) text[i] = text[i + 1];
}
