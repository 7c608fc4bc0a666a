# Writes OUT, a header that defines ORVANE_PDF_STAMP: one hash of every header of the core (ROOT),
# by path and content. The program and the PDF module are built with it, so a module built from other
# headers than the program's (an older or a newer build) is told from this build's own.
# Run as: cmake -DROOT=<src/core> -DOUT=<header> -P PdfStamp.cmake
file(GLOB_RECURSE headers RELATIVE "${ROOT}" "${ROOT}/*.h")
list(SORT headers)
set(all "")
foreach(h IN LISTS headers)
  file(SHA256 "${ROOT}/${h}" sum)
  string(APPEND all "${h} ${sum}\n")
endforeach()
string(SHA256 stamp "${all}")
set(text "// Made by cmake/PdfStamp.cmake: the headers this build was made from.\n#define ORVANE_PDF_STAMP \"${stamp}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
