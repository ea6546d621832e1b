// CString and CStringA of our class-library layer (ClassLibrary.h). Plain values,
// used on any thread.
#include "ClassLibrary.h"

#include <cstdio>
#include <cwchar>

namespace {

// The explicit length means no terminator is converted or counted, so NULs inside the text
// survive. The first call only measures and the second fills a string of exactly that size; a
// failed measurement gives an empty string.
std::wstring Widen(const char* text, int length) {
  if (length <= 0) return std::wstring();
  int count = MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, nullptr, 0);
  std::wstring wide(count > 0 ? count : 0, L'\0');
  if (count > 0) MultiByteToWideChar(CP_THREAD_ACP, 0, text, length, &wide[0], count);
  return wide;
}

std::string Narrow(const wchar_t* text, int length) {
  if (length <= 0) return std::string();
  int count = WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(count > 0 ? count : 0, '\0');
  if (count > 0)
    WideCharToMultiByte(CP_THREAD_ACP, 0, text, length, &narrow[0], count, nullptr, nullptr);
  return narrow;
}

// The run-time library's own wide formatting (%s takes wide text, as the class
// library's Format expects), not the C99 one that mingw's stdio maps to.
std::wstring FormatText(LPCWSTR format, va_list args) {
  // Measuring consumes an argument list, so it runs on a copy and leaves args intact for the
  // formatting pass.
  va_list count;
  va_copy(count, args);
  int length = _vscwprintf(format, count);
  va_end(count);
  // A negative length reports a formatting error, which ends up as empty text just like an empty
  // result.
  if (length <= 0) return std::wstring();
  // One extra character leaves room for the terminator, which the resize then drops: for "abc" the
  // buffer holds 4 and the string keeps 3.
  std::wstring text(length + 1, L'\0');
  _vsnwprintf(&text[0], text.size(), format, args);
  text.resize(length);
  return text;
}

}  // namespace

CString::CString(const char* text) {
  if (text) m_text = Widen(text, static_cast<int>(strlen(text)));
}

CString::CString(const CStringA& text) : m_text(Widen(text.GetString(), text.GetLength())) {}

CStringA::CStringA(LPCWSTR text) {
  if (text) m_text = Narrow(text, static_cast<int>(wcslen(text)));
}

void CString::FormatV(LPCWSTR format, va_list args) { m_text = FormatText(format, args); }

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is complete before m_text changes, so an argument may point into this same
  // string, as in s.Format(L"%s!", s.GetString()).
  m_text = FormatText(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_text += FormatText(format, args);
  va_end(args);
}

BOOL CString::LoadString(UINT id) {
  const wchar_t* resource = nullptr;
  // A buffer size of 0 gives a read-only pointer to the resource's characters.
  int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0 || !resource) {
    m_text.clear();
    return FALSE;
  }
  // String resources carry no terminator, so the returned length has to bound the copy.
  m_text.assign(resource, length);
  return TRUE;
}

// Stops at the first NUL, whereas == between two CStrings compares their full lengths. Null counts
// as empty text.
int CString::Compare(LPCWSTR other) const { return wcscmp(m_text.c_str(), other ? other : L""); }

int CString::CompareNoCase(LPCWSTR other) const {
  return _wcsicmp(m_text.c_str(), other ? other : L"");
}

LPWSTR CString::GetBuffer(int minLength) {
  // Only ever grows the string; GetLength() reports the enlarged size until ReleaseBuffer trims
  // it.
  if (minLength > GetLength()) m_text.resize(minLength);
  return &m_text[0];
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(wcslen(m_text.c_str()));
  // Clamped so that a too large length cannot append NULs to the text.
  if (newLength > GetLength()) newLength = GetLength();
  m_text.resize(newLength);
}

CString operator+(const CString& a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, LPCWSTR b) { return CString(a) += b; }
CString operator+(LPCWSTR a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, wchar_t b) { return CString(a) += b; }
