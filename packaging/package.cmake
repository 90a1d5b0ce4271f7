# The bash completion and the copyright notice, installed by make install
# too; and make deb: a Debian package built by CPack from the same install
# rules, for a build configured with -DTALLIMON_DEBIAN_PACKAGE=ON and the
# prefix /usr (the prefix is built into the program, see install_paths.cpp).

install(FILES tools/completion/tallimon DESTINATION share/bash-completion/completions)
install(FILES packaging/copyright DESTINATION share/doc/tallimon)

# The project itself; a distributor who packages it names themselves here
# (-DTALLIMON_MAINTAINER="Name <address>"). The project has no mailbox of
# its own, so its address is under .invalid, which never delivers.
set(TALLIMON_MAINTAINER "The Tallimon authors <authors@tallimon.invalid>"
  CACHE STRING "The package's maintainer, as the Debian control file and changelog name them")

if(TALLIMON_DEBIAN_PACKAGE)
  if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian package is built for the prefix /usr, not ${CMAKE_INSTALL_PREFIX}: make deb")
  endif()
  # The packaged program names the books under /usr alone, never a copy in
  # the tree it was built from.
  get_property(paths SOURCE src/command/install_paths.cpp PROPERTY COMPILE_DEFINITIONS)
  list(FILTER paths EXCLUDE REGEX "^TALLIMON_SOURCE_DATA=")
  set_property(SOURCE src/command/install_paths.cpp PROPERTY COMPILE_DEFINITIONS "${paths}")
  # Debian's manual pages and changelogs are compressed with gzip -9n (no
  # name or time stamp inside, so the same sources give the same bytes).
  set(deb_docs ${CMAKE_BINARY_DIR}/packaging)
  configure_file(packaging/changelog.Debian.in ${deb_docs}/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${deb_docs}/tallimon.1.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/doc/tallimon.1 > ${deb_docs}/tallimon.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/tallimon.1 VERBATIM)
  add_custom_command(OUTPUT ${deb_docs}/changelog.Debian.gz
    COMMAND gzip -9n -c ${deb_docs}/changelog.Debian > ${deb_docs}/changelog.Debian.gz
    DEPENDS ${deb_docs}/changelog.Debian VERBATIM)
  add_custom_target(tallimon-debian-docs ALL DEPENDS ${deb_docs}/tallimon.1.gz ${deb_docs}/changelog.Debian.gz)
  install(FILES ${deb_docs}/tallimon.1.gz DESTINATION share/man/man1)
  install(FILES ${deb_docs}/changelog.Debian.gz DESTINATION share/doc/tallimon)
  install(FILES packaging/lintian-overrides DESTINATION share/lintian/overrides RENAME tallimon)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallimon)
set(CPACK_PACKAGE_VENDOR "Tallimon")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tallimon_3.0-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALLIMON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The program itself is linked statically; the dependencies are those
# dpkg-shlibdeps finds for the OFX reader (libofx and the C++ runtime).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bookkeeping for a small business on an 80x25 terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tallimon keeps one company's books for one fiscal year of twelve months,
worked one month at a time: itemised purchases and expenses against 60
accounts, detailed and quick daily sales and income against 15 accounts,
monthly totals with year-to-date and profit/loss figures, and reports on
the screen and on paper. It runs full screen from the keyboard, and keeps
its data in plain text files in the books folder.
.
Its command line checks the books, exports them as a journal for ledger
and hledger, as CSV or as a web page, prints the reports and imports bank
statements (CSV, OFX or QFX). Starter and demo books are included.")
# A package built from a tree configured for another prefix would name
# folders that are not in it; CPack stops before it writes one.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_check.cmake)
if(TALLIMON_DEBIAN_PACKAGE)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/cpack_check.cmake "")
else()
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/cpack_check.cmake
    "message(FATAL_ERROR \"This build is for the prefix ${CMAKE_INSTALL_PREFIX}: build the package with make deb\")\n")
endif()
include(CPack)
