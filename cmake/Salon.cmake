# salon_subsystem(<name> DEPENDS <libs...> [FORMS_DEPENDS <libs...>])
#
# Builds salon_<name> from the logic sources at the top of src/<name> and
# salon_<name>_forms from src/<name>/forms. Sources are picked up by glob, so a
# new window or helper needs no edit here.
function(salon_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;FORMS_DEPENDS;RESOURCES" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})

  file(GLOB logic_src CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(logic_src OR ARG_RESOURCES)
    add_library(salon_${name} STATIC ${logic_src} ${ARG_RESOURCES})
    target_include_directories(salon_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(salon_${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Sql ${ARG_DEPENDS})
  else()
    # A subsystem whose logic is not written yet.
    add_library(salon_${name} INTERFACE)
    target_include_directories(salon_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(salon_${name} INTERFACE Qt6::Core Qt6::Gui Qt6::Sql ${ARG_DEPENDS})
  endif()

  file(GLOB forms_src CONFIGURE_DEPENDS ${dir}/forms/*.cpp ${dir}/forms/*.h ${dir}/forms/*.ui)
  if(forms_src)
    add_library(salon_${name}_forms STATIC ${forms_src})
    target_include_directories(salon_${name}_forms PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(salon_${name}_forms PUBLIC salon_${name} Qt6::Widgets ${ARG_FORMS_DEPENDS})
  endif()
endfunction()

# salon_tests(<folder> LIBS <libs...>)
#
# One test program per tests/<folder>/tst_*.cpp, each registered with ctest
# under <folder>/<name>, run offscreen with a private runtime folder.
# The environment every test runs in.
set(SALON_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;QT_LOGGING_RULES=qt.qpa.*=false")

function(salon_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(target ${folder}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE salon_test_support Qt6::Test ${ARG_LIBS})
    add_test(NAME ${folder}/${base} COMMAND ${target})
    set_tests_properties(${folder}/${base} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "${SALON_TEST_ENVIRONMENT}"
      LABELS ${folder})
  endforeach()
endfunction()
