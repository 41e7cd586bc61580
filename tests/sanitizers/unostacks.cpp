// SPDX-License-Identifier: GPL-3.0-or-later
// LibreOffice's libraries have no frame pointers, and AddressSanitizer's fast unwinder stops
// at their first frame: the leaks that UNO's type library leaves at exit would be recorded
// without the stack that tests/sanitizers/lsan.supp matches them by. The programs that hold UNO
// references record every allocation's stack with the slow unwinder instead; ASAN_OPTIONS
// still has the last word.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
