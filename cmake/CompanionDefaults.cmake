# What every folder of the companion programs and their libraries shares.
# On Windows they print through MinGW-w64's C99 printf rather than msvcrt's,
# whose printf knows neither %zu nor, on old Windows, %lld.
if(MINGW)
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
endif()
