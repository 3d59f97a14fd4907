cmake_minimum_required(VERSION 3.25)
# Lays out the delivery folder and its file list; run by the target installer_delivery.
#   DELIVERY      the folder laid out
#   INSTALLER     the installer's file name there (built straight into it, left out of the list)
#   PROGRAM_DIR   the program folder the build lays out
#   MANUALS       the manuals of its HELP/, which must be there
#   SETTINGS      the shipped settings file (the program folder's own may hold a developer's)
#   PAYLOADS      install-runtime and setup
#   QT_LIBS       the Qt libraries the installer links; QT_PLUGINS its platform plugins
#   QT_QM         Qt's Japanese button texts
#   DIGESTS_CPP   the source that carries the digests into the installer
# Only what changed is written, so a build with nothing new leaves the installer as it is.

# Libraries every machine that shows a window has, and that must match the machine's own
# (the C and C++ run times, the graphics drivers' GL, X, fonts, D-Bus): never carried.
set(system_libs "^(ld-linux|linux-vdso|libc\\.|libm\\.|libdl\\.|libpthread\\.|librt\\.|libresolv\\.|libstdc\\+\\+|libgcc_s|libz\\.|libGL|libGLX|libGLdispatch|libEGL|libOpenGL|libgbm|libdrm|libX11\\.|libxcb\\.so|libXau|libXdmcp|libXext|libXrender|libfontconfig|libfreetype|libexpat|libpng16|libharfbuzz|libgraphite2|libbrotli|libglib-2|libgthread|libpcre2-8|libdbus-1|libsystemd|libcap\\.|libgcrypt|libgpg-error|liblz4|liblzma|libzstd|libuuid|libbsd|libmd\\.|libICE|libSM|libselinux|libmount|libblkid|libffi)")

set(wanted "")  # pairs "relative path|source file"
macro(want rel src)
  list(APPEND wanted "${rel}|${src}")
endmacro()

# The installer's Qt, with what it needs of the libraries beside it.
set(seen "")
foreach(object IN LISTS QT_LIBS QT_PLUGINS)
  execute_process(COMMAND ldd ${object} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd ${object} failed")
  endif()
  string(REPLACE "\n" ";" lines "${out}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([^ ]+) => ([^ ]+) ")
      set(soname ${CMAKE_MATCH_1})
      set(path ${CMAKE_MATCH_2})
      if(soname MATCHES "${system_libs}" OR soname IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${soname})
      file(REAL_PATH ${path} real)
      want("lib/${soname}" ${real})
    elseif(line MATCHES "not found")
      message(FATAL_ERROR "ldd ${object}: ${line}")
    endif()
  endforeach()
endforeach()
# The libraries themselves, under the name they are looked up by (libQt6Widgets.so.6).
foreach(lib IN LISTS QT_LIBS)
  get_filename_component(name ${lib} NAME)
  string(REGEX REPLACE "^(.*\\.so\\.[0-9]+)\\..*$" "\\1" soname "${name}")
  file(REAL_PATH ${lib} real)
  if(NOT soname IN_LIST seen)
    list(APPEND seen ${soname})
    want("lib/${soname}" ${real})
  endif()
endforeach()
foreach(plugin IN LISTS QT_PLUGINS)
  get_filename_component(name ${plugin} NAME)
  want("plugins/platforms/${name}" ${plugin})
endforeach()
if(QT_QM)
  want("translations/qtbase_ja.qm" ${QT_QM})
endif()

foreach(payload IN LISTS PAYLOADS)
  get_filename_component(name ${payload} NAME)
  want(${name} ${payload})
endforeach()

# The program folder as the build lays it out.
want("program/pnx" ${PROGRAM_DIR}/pnx)
want("program/pnxadmin" ${PROGRAM_DIR}/pnxadmin)
want("program/PNX_Setting.ini" ${SETTINGS})
# A delivery without its manuals leaves the menus' help entries opening nothing.
foreach(manual IN LISTS MANUALS)
  if(NOT EXISTS ${manual})
    message(FATAL_ERROR "The manual ${manual} has not been made")
  endif()
endforeach()
foreach(sub xlt ssf img HELP)
  file(GLOB_RECURSE files RELATIVE ${PROGRAM_DIR} ${PROGRAM_DIR}/${sub}/*)
  foreach(f IN LISTS files)
    want("program/${f}" ${PROGRAM_DIR}/${f})
  endforeach()
endforeach()

# Copy what differs, remove what is no longer wanted.
set(wanted_rel "")
foreach(pair IN LISTS wanted)
  string(REPLACE "|" ";" parts "${pair}")
  list(GET parts 0 rel)
  list(GET parts 1 src)
  list(APPEND wanted_rel ${rel})
  get_filename_component(dir ${DELIVERY}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${src} ${DELIVERY}/${rel} ONLY_IF_DIFFERENT)
endforeach()
file(GLOB_RECURSE present RELATIVE ${DELIVERY} ${DELIVERY}/*)
foreach(rel IN LISTS present)
  if(NOT rel IN_LIST wanted_rel AND NOT rel STREQUAL INSTALLER AND NOT rel STREQUAL "SHA256SUMS")
    file(REMOVE ${DELIVERY}/${rel})
  endif()
endforeach()

# The list of every file but the installer, in the form sha256sum writes and checks.
list(SORT wanted_rel)
set(list_text "")
foreach(rel IN LISTS wanted_rel)
  file(SHA256 ${DELIVERY}/${rel} digest)
  string(APPEND list_text "${digest}  ${rel}\n")
endforeach()
set(list_file ${DELIVERY}/SHA256SUMS)
set(old "")
if(EXISTS ${list_file})
  file(READ ${list_file} old)
endif()
if(NOT old STREQUAL list_text)
  file(WRITE ${list_file} "${list_text}")
endif()

file(SHA256 ${list_file} digest_list)
file(SHA256 ${DELIVERY}/install-runtime digest_runtime)
file(SHA256 ${DELIVERY}/setup digest_setup)
string(CONCAT cpp "// Written by the build (installer/AssembleDelivery.cmake).\n#include \"installer/DeliveryDigests.h\"\n\n"
        "const char kDigestList[] = \"${digest_list}\";\n"
        "const char kDigestInstallRuntime[] = \"${digest_runtime}\";\n"
        "const char kDigestSetup[] = \"${digest_setup}\";\n")
set(old "")
if(EXISTS ${DIGESTS_CPP})
  file(READ ${DIGESTS_CPP} old)
endif()
if(NOT old STREQUAL cpp)
  file(WRITE ${DIGESTS_CPP} "${cpp}")
endif()
