# CMake generated Testfile for 
# Source directory: /work/wt/lead
# Build directory: /work/wt/lead/build-fuzz
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[fuzz_contour_import]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_contour_import" "/work/wt/lead/fuzz/corpus/contour_import")
set_tests_properties([=[fuzz_contour_import]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_eps_import]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_eps_import" "/work/wt/lead/fuzz/corpus/eps_import")
set_tests_properties([=[fuzz_eps_import]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_ov_reader]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_ov_reader" "/work/wt/lead/fuzz/corpus/ov_reader")
set_tests_properties([=[fuzz_ov_reader]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_pdf_extract]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_pdf_extract" "/work/wt/lead/fuzz/corpus/pdf_extract")
set_tests_properties([=[fuzz_pdf_extract]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_plt_import]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_plt_import" "/work/wt/lead/fuzz/corpus/plt_import")
set_tests_properties([=[fuzz_plt_import]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_settings_store]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_settings_store" "/work/wt/lead/fuzz/corpus/settings_store")
set_tests_properties([=[fuzz_settings_store]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
add_test([=[fuzz_svg_import]=] "/work/wt/lead/scripts/fuzz-run" "/work/wt/lead/build-fuzz/fuzz_svg_import" "/work/wt/lead/fuzz/corpus/svg_import")
set_tests_properties([=[fuzz_svg_import]=] PROPERTIES  LABELS "fuzz" TIMEOUT "900" _BACKTRACE_TRIPLES "/work/wt/lead/CMakeLists.txt;154;add_test;/work/wt/lead/CMakeLists.txt;0;")
