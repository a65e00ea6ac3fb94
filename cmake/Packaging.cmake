# The Debian package of orvo, made with `cpack -G DEB` from a build
# configured with ORVO_BUILD_TESTS=OFF (scripts/check_packaging does both).
# It holds exactly what the install rules put under /usr. A Windows build
# makes a zip instead (`cpack --preset windows`).
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME orvo)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "orvo developers")
  set(CPACK_SYSTEM_NAME win64)
  # One folder, orvo-<version>-win64, that unpacks beside anything else.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_SOURCE_GENERATOR "")
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "orvo developers")
set(CPACK_PACKAGE_CONTACT "orvo developers <orvo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "today in ten calendars, with the day's birthdays, reminders and events")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package carries stripped binaries; a debug build is for developers.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME orvo)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The long description; CPack puts the summary before it as the synopsis,
# indents each line by one blank and turns the empty line into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"orvo prints the date in up to ten calendars: Discordian, French
Republican, Goddess Lunar, Great Empire, Gregorian with the day and week
of the year, Illuminati, Julian with the Julian Day Number, Jusanotoron,
the phase of the Moon, and Thelemic.

It then lists the birthdays, reminders and historical events that
plain-text databases in a library directory hold for the day, sorted by
year and word-wrapped. Any date can be forced on the command line. A
sample library is included.

Three companions come with it: orvo-ahead looks ahead, listing the
entries of the coming days (or of every day since it last ran) with ages
and the days left to each reminder; orvo-import writes databases from BSD
calendar(1) files and from the address books of phones and mail programs
(vCard), and, with the orvo-ical package, from calendar files
(iCalendar); orvo-check finds the lines orvo would not show as meant.")
# Dependencies come from the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Two packages where the iCalendar module is built: orvo with everything
# else, and orvo-ical with the module that alone needs libical (and ICU and
# GLib through it), so that only a user who imports calendar files installs
# them. The install rules without a component make up orvo.
if(TARGET orvo-ical)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified ical)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME orvo)
  set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_SUGGESTS orvo-ical)
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
      "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_ICAL_PACKAGE_NAME orvo-ical)
  set(CPACK_DEBIAN_ICAL_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_ICAL_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_ICAL_PACKAGE_DEPENDS "orvo (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_ICAL_DESCRIPTION
"iCalendar files for orvo-import, with libical
orvo-import reads iCalendar files (.ics) with this module: the birthday
calendars of Google and Apple, holiday calendars and the events of a
calendar program, written into orvo's event databases. It is kept apart
from orvo because it needs libical, with ICU and GLib.")
  # CPack gives a package holding a shared object under /usr/lib maintainer
  # scripts that run ldconfig. The module is loaded by its path and is no
  # library of the linker's cache: naming maintainer scripts of the
  # component's own turns that off, and since the files named do not exist,
  # the package has none.
  set(CPACK_DEBIAN_ICAL_PACKAGE_CONTROL_EXTRA
      ${PROJECT_BINARY_DIR}/orvo-ical-no-scripts/postinst
      ${PROJECT_BINARY_DIR}/orvo-ical-no-scripts/postrm)
  # Each package's description starts with its own synopsis, so the shared
  # one, which CPack would put first in both, goes.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Finishing touches on the staged tree that only the package needs, done as
# Debian's own tools do them: the .comment and .note sections that the
# compiler leaves in the binary go, and lintian learns that "initilize" in
# the program's messages is spelled so on purpose.
find_program(ORVO_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cpack_finish_deb.cmake CONTENT [==[
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
# With two packages each has its tree below, by component; orvo's is the
# one without a component.
if(IS_DIRECTORY "${root}/Unspecified")
  set(root "${root}/Unspecified")
endif()
if(EXISTS "${root}/usr/bin/orvo" AND NOT "@ORVO_OBJCOPY@" STREQUAL "")
  execute_process(
    COMMAND "@ORVO_OBJCOPY@" --remove-section=.comment --remove-section=.note
            "${root}/usr/bin/orvo"
    COMMAND_ERROR_IS_FATAL ANY)
endif()
file(WRITE "${root}/usr/share/lintian/overrides/orvo"
  "# The program's messages keep this spelling.\n"
  "orvo: spelling-error-in-binary initilize initialize [usr/bin/orvo]\n")
]==] @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/cpack_finish_deb.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

include(CPack)
