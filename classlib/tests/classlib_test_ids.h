// Resource ids of the class-library layer's test program (classlib_test.rc).
#pragma once

#define IDD_TEST 200
#define IDD_BAD_INIT_TRUNCATED 201
#define IDD_BAD_INIT_UNTERMINATED 202
#define IDS_TEST_TEXT 101

#define IDC_TEST_EDIT 1001
#define IDC_TEST_COMBO 1002
#define IDC_TEST_COMBO2 1003
#define IDC_TEST_RANGE_FIRST 1010
#define IDC_TEST_RANGE_LAST 1012
#define IDC_TEST_LIST 1020
#define IDC_TEST_STYLED 1030
