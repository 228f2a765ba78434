# Panel resources: Qt Designer forms turned into compile-time ids and embedded resources.
#
#   hx_add_panel_resource(<target>
#       FILE_NAME "<name the application passes to LoadPanel>"
#       NAME <cname>
#       UIS a.ui b.ui ...
#       [IMAGES x.bmp y.png ...])
#
# generates, in <build>/panelres/<cname>/, and adds to <target>:
#   <cname>.h    enum : int { A = 1, B = 2, ... }        panel resource ids, in the order of UIS
#                enum : int { A_BTNRun = 1, ... }        control ids <PANEL>_<control name>,
#                                                        unique within the resource
#                prototypes of every callback the forms name, and int Register<cname>();
#                inline constexpr const char <cname>File[] = "<FILE_NAME>";
#   <cname>.cpp  the TkResourceFile tables and Register<cname>(), which registers them
#   qrc_<cname>.cpp  the forms (as :/hx_forms/<cname>/<PANEL>.ui) and the images (as
#                :/hx_images/<file name>) compiled in by the Qt resource compiler
# The target must also link hx_toolkit. Ids are constants, so a misspelt control name in the
# application is a compile error, and a callback that the forms name but nobody defines is a
# link error.
#
# Form conventions
# - One form per panel. The top-level widget (a plain QWidget) is the panel; its objectName
#   is the panel's resource name (PANEL, CONNECTPANEL...). Controls are placed absolutely;
#   layouts may be used for helper groups.
# - Which widgets are controls (get an id):
#   * a name starting with a kind prefix; the prefix must fit the widget class, otherwise
#     the build stops with a message:
#       BTN, CBTN, PICBTN        QPushButton or QToolButton (command / picture button)
#       TOGGBTN, TTOGG           QPushButton, QToolButton or QCheckBox (made checkable)
#       RBT                      QRadioButton (not auto-exclusive: the application decides)
#       DROP, RING               QComboBox
#       NUM, NEDIT               QSpinBox or QDoubleSpinBox (numeric input)
#       NDISP                    QSpinBox or QDoubleSpinBox (numeric display, read-only)
#       BINSW                    QCheckBox or TkSwitch (binary switch)
#       SLIDE                    QSlider
#       TEXT                     QLabel (text message)
#       PICT                     QLabel (picture)
#       TBOX                     QPlainTextEdit (text box)
#       DECO                     QFrame, Line or QWidget (decoration)
#       GRAPH / CHART            TkGraph / TkStripChart (graph, strip chart)
#       TIMER                    TkTimer (timer control, invisible)
#   * or any widget that names a callback or has the dynamic property control=true; its kind
#     then follows from its class alone (e.g. "ButtonTeach", a QPushButton).
#   Other widgets (captions, layout helpers, Designer's "label_3") get no id and no events.
# Dynamic properties read by the toolkit (Designer: "+" in the property editor):
#   callback     (string) on a control: its callback, e.g. CC_BTNRun; on the top-level widget:
#                the panel callback, e.g. CC_PANEL
#   label        (string) caption shown next to the control; ATTR_LABEL_TEXT changes it
#   labelPos     (string) "above" (default) or "left"
#   indicator    (bool)   numeric, ring or switch shown read-only (NDISP is always one)
#   values       (string) on a ring: comma-separated integer values of its items, in item
#                order; without it an item's value is its index
#   picture      (bool)   a QLabel that shows an image (PICT is always one)
#   growX, growY (double) on a control, helper widget or the top-level widget of a child
#                panel: the share of the parent panel's width/height change added to the
#                widget's width/height when the panel is resized (1.0 = grows fully)
#   moveX, moveY (double) likewise, the share by which the widget moves right/down
#   interval     (double) TkTimer: seconds between ticks (default 1.0)
#   timerEnabled (bool)   TkTimer: ticking from the start (default true)
# Colours set at run time go through the widget's palette (so that the Fusion style keeps
# painting them); give controls no styleSheet in the forms.

# Generates the resource tables for `target`; see the comment above.
function(hx_add_panel_resource target)
    cmake_parse_arguments(ARG "" "FILE_NAME;NAME" "UIS;IMAGES" ${ARGN})
    if(NOT ARG_FILE_NAME OR NOT ARG_NAME OR NOT ARG_UIS)
        message(FATAL_ERROR "hx_add_panel_resource: FILE_NAME, NAME and UIS are required")
    endif()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/panelres/${ARG_NAME})
    set(uis "")
    foreach(ui ${ARG_UIS})
        get_filename_component(abs ${ui} ABSOLUTE)
        list(APPEND uis ${abs})
    endforeach()
    set(images "")
    set(image_args "")
    foreach(img ${ARG_IMAGES})
        get_filename_component(abs ${img} ABSOLUTE)
        list(APPEND images ${abs})
        list(APPEND image_args --image ${abs})
    endforeach()

    add_custom_command(
        OUTPUT ${out}/${ARG_NAME}.h ${out}/${ARG_NAME}.cpp ${out}/${ARG_NAME}.qrc
        COMMAND hx_uigen --name ${ARG_NAME} --file-name ${ARG_FILE_NAME} --out ${out}
                ${image_args} ${uis}
        DEPENDS hx_uigen ${uis}
        COMMENT "Generating panel ids for ${ARG_FILE_NAME}"
        VERBATIM)
    add_custom_command(
        OUTPUT ${out}/qrc_${ARG_NAME}.cpp
        COMMAND Qt6::rcc --name ${ARG_NAME} -o ${out}/qrc_${ARG_NAME}.cpp ${out}/${ARG_NAME}.qrc
        DEPENDS ${out}/${ARG_NAME}.qrc ${uis} ${images}
        COMMENT "Embedding panel forms of ${ARG_FILE_NAME}"
        VERBATIM)

    set(generated ${out}/${ARG_NAME}.h ${out}/${ARG_NAME}.cpp ${out}/qrc_${ARG_NAME}.cpp)
    set_source_files_properties(${generated} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
    target_sources(${target} PRIVATE ${generated})
    target_include_directories(${target} PUBLIC ${out})
    # The table source includes toolkit.h; the target links hx_toolkit itself, but the
    # include path is given here too so that the order of calls does not matter.
    set_property(SOURCE ${out}/${ARG_NAME}.cpp APPEND PROPERTY INCLUDE_DIRECTORIES
                 $<TARGET_PROPERTY:hx_toolkit,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
