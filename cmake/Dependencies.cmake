find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Network WebEngineCore WebEngineWidgets Pdf Test)
find_package(OpenSSL 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBQPDF REQUIRED IMPORTED_TARGET libqpdf)

# Debian ships no CMake config for the Firebird client.
find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
find_path(FBCLIENT_INCLUDE_DIR NAMES ibase.h PATH_SUFFIXES firebird REQUIRED)
add_library(Firebird::fbclient UNKNOWN IMPORTED)
set_target_properties(Firebird::fbclient PROPERTIES
  IMPORTED_LOCATION ${FBCLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FBCLIENT_INCLUDE_DIR})

find_library(BOOST_STACKTRACE_LIBRARY NAMES boost_stacktrace_backtrace boost_stacktrace_basic REQUIRED)
add_library(Boost::stacktrace UNKNOWN IMPORTED)
set_target_properties(Boost::stacktrace PROPERTIES
  IMPORTED_LOCATION ${BOOST_STACKTRACE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${Boost_INCLUDE_DIRS}
  INTERFACE_COMPILE_DEFINITIONS "BOOST_STACKTRACE_LINK;BOOST_STACKTRACE_USE_BACKTRACE"
  INTERFACE_LINK_LIBRARIES "${CMAKE_DL_LIBS}")

# The shared folder beside the checkout: published FNS schemas, samples and classifiers.
get_filename_component(QV_SHARED_DIR "${CMAKE_SOURCE_DIR}/../shared" ABSOLUTE)
if(DEFINED ENV{QV_SHARED_DIR})
  set(QV_SHARED_DIR $ENV{QV_SHARED_DIR})
endif()

add_library(qv_options INTERFACE)
target_compile_features(qv_options INTERFACE cxx_std_20)
target_compile_options(qv_options INTERFACE -Wall -Wextra $<$<BOOL:${QV_WERROR}>:-Werror>)
target_compile_definitions(qv_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  OPENSSL_SUPPRESS_DEPRECATED
  QV_BUILD_NUMBER=${QV_BUILD_NUMBER}
  QV_VERSION_TEXT="${PROJECT_VERSION}.${QV_BUILD_NUMBER}")

# The checked build: memory and undefined-behaviour faults stop the program at once, the standard
# library and Qt check their preconditions (bounds of containers, iterators, Q_ASSERT).
if(QV_SANITIZE)
  set(_qv_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(qv_options INTERFACE ${_qv_sanitizers})
  target_link_options(qv_options INTERFACE ${_qv_sanitizers})
  target_compile_definitions(qv_options INTERFACE _GLIBCXX_ASSERTIONS QT_FORCE_ASSERTS)
endif()
