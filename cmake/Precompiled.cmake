# Precompiled headers: most of a translation unit's compile time here is Qt's headers, so the
# libraries precompile the ones they use most, and the tests share one precompiled header per
# set of Qt modules they link (tests with the same modules are built with the same flags),
# instead of each source parsing Qt anew.

set(TALVARO_PCH_CORE <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QString> <QStringList> <QTimer> <QVariant> <QElapsedTimer> <QtGlobal>
  <algorithm> <atomic> <functional> <memory> <mutex> <optional> <string> <thread> <vector>)
set(TALVARO_PCH_GUI <QColor> <QFont> <QGuiApplication> <QImage> <QTextDocument>)
set(TALVARO_PCH_WIDGETS <QAction> <QApplication> <QBoxLayout> <QComboBox> <QDialog> <QLabel> <QMenu>
  <QMessageBox> <QPlainTextEdit> <QPushButton> <QWidget>)
set(TALVARO_PCH_TESTS <QSignalSpy> <QTemporaryDir> <QTest>)

# Whether `target` reaches `wanted` through its links.
function(talvaro_links_to target wanted out)
  set(seen ${target})
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      list(APPEND links ${own})
    endif()
    foreach(link ${links})
      if(link AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The headers a target can precompile: Qt Gui and Widgets only where it links them.
function(talvaro_pch_headers target out)
  set(headers ${TALVARO_PCH_CORE})
  talvaro_links_to(${target} Qt6::Gui gui)
  talvaro_links_to(${target} Qt6::Widgets widgets)
  talvaro_links_to(${target} Qt6::Test test)
  if(gui)
    list(APPEND headers ${TALVARO_PCH_GUI})
  endif()
  if(widgets)
    list(APPEND headers ${TALVARO_PCH_WIDGETS})
  endif()
  if(test)
    list(APPEND headers ${TALVARO_PCH_TESTS})
  endif()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The Qt modules `target` reaches, as a name: the defines a target is built with come from
# them, so targets with the same name can share one precompiled header.
function(talvaro_qt_modules target out)
  set(modules "")
  foreach(module Gui Widgets Concurrent Svg Multimedia Network DBus Test)
    talvaro_links_to(${target} Qt6::${module} found)
    if(found)
      string(APPEND modules _${module})
    endif()
  endforeach()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(talvaro_precompile target)
  talvaro_pch_headers(${target} headers)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# talvaro_precompile_layers(): once every layer is defined, each precompiles its headers or
# reuses the precompiled header of an earlier layer built with the same Qt modules (and so the
# same defines). Making one costs as much as compiling a few sources, so sharing them
# shortens a clean build by minutes. A layer with defines of its own precompiles its own:
# compilers refuse a precompiled header made with other defines.
function(talvaro_precompile_layers)
  get_property(layers GLOBAL PROPERTY TALVARO_LAYERS)
  foreach(layer ${layers})
    get_target_property(own ${layer} COMPILE_DEFINITIONS)
    talvaro_qt_modules(${layer} modules)
    get_property(first GLOBAL PROPERTY TALVARO_PCH${modules})
    if(own)
      talvaro_precompile(${layer})
    elseif(first)
      target_precompile_headers(${layer} REUSE_FROM ${first})
    else()
      talvaro_precompile(${layer})
      set_property(GLOBAL PROPERTY TALVARO_PCH${modules} ${layer})
    endif()
  endforeach()
endfunction()
