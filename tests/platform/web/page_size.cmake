# The browser's page within its budget: every file of the page folder together, before any
# compression, under BUDGET bytes. The folders in it (video/: the files that make a video, loaded
# only when one is asked for) are not the page's.
#   -DPAGE=dir -DBUDGET=bytes
file(GLOB files LIST_DIRECTORIES false ${PAGE}/*)
set(total 0)
set(listing "")
foreach(f ${files})
  file(SIZE ${f} size)
  math(EXPR total "${total} + ${size}")
  get_filename_component(name ${f} NAME)
  string(APPEND listing "  ${name} ${size}\n")
endforeach()
message("${total} bytes:\n${listing}")
if(NOT files OR total GREATER_EQUAL BUDGET)
  message(FATAL_ERROR "the page's files take ${total} bytes, the budget is under ${BUDGET}")
endif()
