# SPDX-License-Identifier: GPL-3.0-or-later
# LibreOffice's UNO SDK, and the part of the companion that drives Writer
# through it. The C++ headers of the UNO types are generated at build time
# from the office's own type registries, and only for the types we use.
set(ORVALIS_OFFICE_PROGRAM_DIR /usr/lib/libreoffice/program
    CACHE PATH "LibreOffice's program folder (its libraries and type registries)")
set(ORVALIS_OFFICE_SDK_DIR /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice's SDK folder")
set(ORVALIS_OFFICE_INCLUDE_DIR /usr/include/libreoffice
    CACHE PATH "LibreOffice's SDK headers")

set(uno_type_registries
    ${ORVALIS_OFFICE_PROGRAM_DIR}/types.rdb
    ${ORVALIS_OFFICE_PROGRAM_DIR}/types/offapi.rdb)
find_program(ORVALIS_CPPUMAKER cppumaker HINTS ${ORVALIS_OFFICE_SDK_DIR}/bin NO_DEFAULT_PATH)
set(uno_missing)
foreach(uno_file ${uno_type_registries}
        ${ORVALIS_OFFICE_INCLUDE_DIR}/cppuhelper/implbase1.hxx
        ${ORVALIS_OFFICE_SDK_DIR}/lib/libuno_cppu.so)
    if(NOT EXISTS ${uno_file})
        list(APPEND uno_missing ${uno_file})
    endif()
endforeach()
if(NOT ORVALIS_CPPUMAKER)
    list(APPEND uno_missing ${ORVALIS_OFFICE_SDK_DIR}/bin/cppumaker)
endif()
if(uno_missing)
    list(JOIN uno_missing ", " uno_missing)
    message(FATAL_ERROR "The word processor companion needs LibreOffice's UNO SDK and Writer; "
        "missing: ${uno_missing}. Install the Debian packages libreoffice-dev and "
        "libreoffice-writer.")
endif()

# The types the companion and its office tests name, and the ones that the
# cppuhelper headers and service constructors need besides. cppumaker adds
# whatever these depend on.
set(uno_types
    com.sun.star.uno.XComponentContext
    com.sun.star.uno.XWeak
    com.sun.star.uno.XAggregation
    com.sun.star.uno.DeploymentException
    com.sun.star.lang.XTypeProvider
    com.sun.star.lang.XComponent
    com.sun.star.lang.XServiceInfo
    com.sun.star.lang.DisposedException
    com.sun.star.connection.Connector
    com.sun.star.connection.NoConnectException
    com.sun.star.bridge.BridgeFactory
    com.sun.star.frame.Desktop
    com.sun.star.frame.XDesktop2
    com.sun.star.frame.XTerminateListener
    com.sun.star.frame.TerminationVetoException
    com.sun.star.frame.XModel
    com.sun.star.frame.XController
    com.sun.star.frame.XFrame
    com.sun.star.awt.XTopWindow2
    com.sun.star.frame.XDispatchProvider
    com.sun.star.frame.DispatchHelper
    com.sun.star.container.XEnumerationAccess
    com.sun.star.text.XTextDocument
    com.sun.star.text.XTextViewCursorSupplier
    com.sun.star.text.ControlCharacter
    com.sun.star.text.XParagraphCursor
    com.sun.star.text.WritingMode2
    com.sun.star.style.ParagraphAdjust
    com.sun.star.beans.XPropertySet
    com.sun.star.beans.PropertyValue
    com.sun.star.datatransfer.clipboard.SystemClipboard
    com.sun.star.datatransfer.XTransferable
    com.sun.star.datatransfer.UnsupportedFlavorException
    com.sun.star.document.XUndoManagerSupplier
    com.sun.star.util.XModifiable
    com.sun.star.util.XCloseable)
list(JOIN uno_types ";" uno_type_list)

set(uno_generated ${CMAKE_CURRENT_BINARY_DIR}/uno-include)
set(uno_stamp ${uno_generated}/generated.stamp)
add_custom_command(OUTPUT ${uno_stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${uno_generated}
    COMMAND ${ORVALIS_CPPUMAKER} -Gc -O${uno_generated} "-T${uno_type_list}"
            ${uno_type_registries}
    COMMAND ${CMAKE_COMMAND} -E touch ${uno_stamp}
    DEPENDS ${uno_type_registries} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Generating the C++ headers of the UNO types"
    VERBATIM)
add_custom_target(orvalis_word_uno_headers DEPENDS ${uno_stamp})

qt_add_library(orvalis_word_writer STATIC
    writer.cpp writer.h
    officeconnection.cpp officeconnection.h
    officeoptions.cpp officeoptions.h
    officestrings.h)
add_dependencies(orvalis_word_writer orvalis_word_uno_headers)
target_include_directories(orvalis_word_writer PUBLIC ${PROJECT_SOURCE_DIR})
# SYSTEM: the SDK's headers are not written for -Wall -Wextra.
target_include_directories(orvalis_word_writer SYSTEM PUBLIC
    ${uno_generated} ${ORVALIS_OFFICE_INCLUDE_DIR})
# NDEBUG as the office's own build has it, and only here: it must not switch
# off assertions in the programs that link us.
target_compile_definitions(orvalis_word_writer
    PUBLIC UNX GCC LINUX CPPU_ENV=gcc3
    ORVALIS_OFFICE_PROGRAM_DIR="${ORVALIS_OFFICE_PROGRAM_DIR}"
    PRIVATE NDEBUG)
target_link_directories(orvalis_word_writer PUBLIC ${ORVALIS_OFFICE_SDK_DIR}/lib)
target_link_libraries(orvalis_word_writer PUBLIC uno_cppuhelpergcc3 uno_cppu uno_sal Qt6::Core
                      orvalis_conversation PRIVATE orvalis_core)
# fontconfig says which family a font name stands for, as it does for the
# program's own drawing; asked directly, without Qt Gui.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET GLOBAL fontconfig)
target_link_libraries(orvalis_word_writer PRIVATE PkgConfig::FONTCONFIG)
# The SDK's link libraries stand in for the office's own, which are found at
# run time in its program folder, beside libraries of its own that they need.
# The option travels to every executable linking this library, in the build
# tree and installed alike.
target_link_options(orvalis_word_writer INTERFACE
    "LINKER:-rpath,${ORVALIS_OFFICE_PROGRAM_DIR}")
