// Panel toolkit: panels, controls, graphs, popups and the event loop, over Qt Widgets.
//
// The application addresses a panel by the handle LoadPanel returned and a control by the id
// generated from the panel forms (see cmake/PanelResources.cmake). Every function returns an
// integer status: 0 or positive on success, a negative TK_ERR_* code on failure. Nothing throws.
// All of it runs on the one user-interface thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ---- events handed to callbacks ----------------------------------------------------------
enum {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_RIGHT_DOUBLE_CLICK = 6,
    EVENT_KEYPRESS = 7,
    EVENT_GOT_FOCUS = 8,
    EVENT_LOST_FOCUS = 9,
    EVENT_CLOSE = 11,
    EVENT_PANEL_SIZE = 12,
    EVENT_PANEL_MOVE = 13,
    EVENT_TIMER_TICK = 15,
};

// Control callback: (panel, control, event, callback data, event data 1, event data 2) -> 0.
// For mouse events eventData1/eventData2 are the y/x position inside the panel; for
// EVENT_KEYPRESS eventData1 is the key code (Qt::Key) and eventData2 the modifier bits.
//
// How operator input arrives:
// - Left mouse-down on a control: EVENT_LEFT_CLICK at once (also on indicators), plus
//   EVENT_LEFT_DOUBLE_CLICK on a double click. Right button: EVENT_RIGHT_CLICK, plus
//   EVENT_RIGHT_DOUBLE_CLICK; the right button does nothing else on a control.
// - Buttons commit on release over them or on keyboard activation; toggles, radio buttons
//   and switches first change their value and give EVENT_VAL_CHANGED. Rings and numerics
//   give EVENT_VAL_CHANGED and EVENT_COMMIT when the operator picked an item or finished a
//   number (Enter, focus out, arrow step; Enter on an unchanged number commits alone);
//   sliders give EVENT_VAL_CHANGED while dragged and EVENT_COMMIT on release.
// - EVENT_VAL_CHANGED and EVENT_COMMIT come from the event loop, after the control's
//   mouse-down callback has returned, so a commit callback may run for minutes and pump
//   events; other callbacks then run nested inside it.
// - Dimmed controls give no events. SetCtrlVal and the other setters never give events.
// - Timer controls give EVENT_TIMER_TICK; a tick that falls due while the previous tick's
//   callback still runs is dropped.
// - Panel callbacks get EVENT_CLOSE (the window stays open; the application decides),
//   EVENT_PANEL_SIZE after a size change of a shown panel, mouse events on the panel's own
//   background and keys that reached the panel.
using CtrlCallbackPtr = int (*)(int panel, int control, int event, void *callbackData,
                                int eventData1, int eventData2);
// Panel callback: (panel, event, callback data, event data 1, event data 2) -> 0.
using PanelCallbackPtr = int (*)(int panel, int event, void *callbackData, int eventData1,
                                 int eventData2);

// ---- error codes -------------------------------------------------------------------------
enum {
    TK_ERR_NOT_INITIALISED = -1,
    TK_ERR_BAD_PANEL = -2,
    TK_ERR_BAD_CONTROL = -3,
    TK_ERR_BAD_ATTRIBUTE = -4,
    TK_ERR_BAD_VALUE = -5,
    TK_ERR_RESOURCE = -6, // resource file or panel not found / form not loadable
    TK_ERR_BAD_PLOT = -7,
    TK_ERR_FILE = -8,
};

// ---- attributes --------------------------------------------------------------------------
enum {
    // controls
    ATTR_DIMMED = 1000,
    ATTR_VISIBLE,
    ATTR_LEFT,
    ATTR_TOP,
    ATTR_WIDTH,
    ATTR_HEIGHT,
    ATTR_TEXT_COLOR,
    ATTR_TEXT_BGCOLOR,
    ATTR_TEXT_BOLD,
    ATTR_TEXT_POINT_SIZE,
    ATTR_TEXT_FONT, // text, a font family
    ATTR_PRECISION,
    ATTR_INCR_VALUE,
    ATTR_MIN_VALUE,
    ATTR_MAX_VALUE,
    ATTR_CTRL_MODE, // VAL_HOT / VAL_INDICATOR
    ATTR_LABEL_TEXT,
    ATTR_TOOLTIP_TEXT,
    ATTR_CALLBACK_DATA, // not settable through SetCtrlAttribute; see InstallCtrlCallback
    ATTR_FRAME_COLOR,   // decorations
    ATTR_INTERVAL,      // timer controls, seconds (double)
    ATTR_ENABLED,       // timer controls
    ATTR_NUM_ITEMS,     // rings (read only)
    ATTR_CTRL_NAME,     // read only: the control's name in the form

    // graphs and strip charts
    ATTR_XNAME = 1100,
    ATTR_YNAME,
    ATTR_YLABEL_PRECISION,
    ATTR_XLABEL_PRECISION,
    ATTR_NUM_TRACES,
    ATTR_POINTS_PER_SCREEN,
    ATTR_GRAPH_BGCOLOR,
    ATTR_PLOT_BGCOLOR,
    ATTR_REFRESH_GRAPH = 1147, // 1: every plot call repaints (coalesced), 0: only RefreshGraph

    // panels
    ATTR_PANEL_LEFT = 1200,
    ATTR_PANEL_TOP,
    ATTR_PANEL_WIDTH,
    ATTR_PANEL_HEIGHT,
    ATTR_WINDOW_ZOOM, // VAL_NO_ZOOM / VAL_MAXIMIZE / VAL_MINIMIZE
    ATTR_PANEL_VISIBLE,
    ATTR_PANEL_TITLE,
    ATTR_PANEL_ACTIVE_CTRL,
    // 1: the panel is worked with a finger; its editable numbers get large - and + buttons in
    // place of their small arrows. Cannot be undone.
    ATTR_PANEL_TOUCH,
    // The button that Esc presses while the keyboard is on the panel (a popup's cancel); 0: none.
    ATTR_CLOSE_CTRL,

    // traces (SetTraceAttribute)
    ATTR_TRACE_COLOR = 1300,
    ATTR_TRACE_VISIBLE,

    // cursors (SetCursorAttribute)
    ATTR_CURSOR_POINT_STYLE = 1400,
    ATTR_CURSOR_COLOR,
};

enum { VAL_HOT = 0, VAL_INDICATOR = 1, VAL_NORMAL = 0, VAL_VALIDATE = 0 };
enum { VAL_NO_ZOOM = 0, VAL_MAXIMIZE = 1, VAL_MINIMIZE = 2 };
enum { VAL_AUTO_CENTER = -2147483647 }; // SetPanelPos: centre on the screen

// Axes and scaling
enum { VAL_XAXIS = 0, VAL_LEFT_YAXIS = 1, VAL_RIGHT_YAXIS = 2 };
enum { VAL_MANUAL = 0, VAL_AUTOSCALE = 1 };

// Plot styles and point styles
enum { VAL_THIN_LINE = 0, VAL_FAT_LINE = 1, VAL_SCATTER = 2, VAL_CONNECTED_POINTS = 3 };
enum {
    VAL_SIMPLE_DOT = 1,
    VAL_SOLID_SQUARE = 13, // a visible cursor mark
    VAL_NO_POINT = 24,     // a hidden cursor
};
enum { VAL_SOLID = 0 };

// Data types for PlotXY / PlotStripChart
enum { VAL_DOUBLE = 4, VAL_INTEGER = 2, VAL_UNSIGNED_SHORT_INTEGER = 8 };

// ConfirmPopup / FileSelectPopup
enum { VAL_OK_BUTTON = 1, VAL_SAVE_BUTTON = 2, VAL_LOAD_BUTTON = 3, VAL_SELECT_BUTTON = 4 };
enum {
    VAL_NO_FILE_SELECTED = 0,
    VAL_EXISTING_FILE_SELECTED = 1,
    VAL_NEW_FILE_SELECTED = 2,
};

// Colours, 0xRRGGBB
enum : int {
    VAL_BLACK = 0x000000,
    VAL_WHITE = 0xFFFFFF,
    VAL_RED = 0xFF0000,
    VAL_GREEN = 0x00FF00,
    VAL_DK_GREEN = 0x008000,
    VAL_BLUE = 0x0000FF,
    VAL_GRAY = 0xA0A0A0,
    VAL_LT_GRAY = 0xF0F0F0,
    VAL_TRANSPARENT = 0x1000000,
};

// ---- panel resources ---------------------------------------------------------------------
// Tables generated from the forms; see cmake/PanelResources.cmake.
struct TkControlResource {
    int id;                   // control id, unique within the resource
    const char *name;         // objectName in the form, e.g. "BTNRun"
    CtrlCallbackPtr callback; // the function named by the form's "callback" property, or null
};
struct TkPanelResource {
    int id;             // panel resource id, e.g. PANEL
    const char *name;   // the form's top-level objectName
    const char *uiPath; // Qt resource path of the form
    PanelCallbackPtr callback;
    const TkControlResource *controls;
    int controlCount;
};
struct TkResourceFile {
    const char *fileName; // the name the application passes to LoadPanel
    const TkPanelResource *panels;
    int panelCount;
};
// Makes a resource file known to LoadPanel. Called by the generated registration function.
int RegisterResourceFile(const TkResourceFile *file);

// ---- run-time and event loop -------------------------------------------------------------
// Creates the application object if there is none yet. Returns 0 on success, negative on
// failure. argc/argv may be null.
int InitToolkit(int *argc = nullptr, char **argv = nullptr);
// Names the installed .desktop file (without ".desktop") that the desktop matches the
// program's windows to, for their icon and name in the task bar. Call before InitToolkit.
void SetToolkitDesktopName(const char *desktopId);
int RunUserInterface(); // returns the value given to QuitUserInterface
int QuitUserInterface(int returnCode);
// Runs pending events. When none is pending it sleeps until an event arrives (a serial byte,
// a click, a timer), but no longer than a few milliseconds, so that a loop around it never
// burns a core and still sees its own deadline in time.
int ProcessSystemEvents();
// Like ProcessSystemEvents, but sleeps at most until the Timer() value `deadline`.
int ProcessSystemEventsUntil(double deadline);
// From now on SIGTERM, SIGINT and SIGHUP close the shown windows as the window manager's close
// button would (their panels get EVENT_CLOSE), so a logout or a `kill` ends the program the
// orderly way. A second signal of the same kind ends the process at once.
int CloseWindowsOnTermination();
// Window repaints so far (every shown window counts each of its frames once); benchmarks put
// the CPU time per frame drawn beside the time per answer with it.
long GetWindowFramesPainted();
// Pixels the widgets have painted so far, each widget's share of every frame counted (a widget
// painted below another counts as well): what a frame costs, independent of the machine.
long long GetWidgetPixelsPainted();

// ---- panels ------------------------------------------------------------------------------
// A panel with parent 0 is a window; a child panel lives inside its parent panel. Both stay
// hidden until DisplayPanel. Returns a handle (never equal to a resource id) or TK_ERR_*.
int LoadPanel(int parentPanel, const char *resourceFile, int panelResourceId);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel); // also its child panels; inside a callback the widgets go later
int SetActivePanel(int panel);
int GetActivePanel();
int SetPanelPos(int panel, int top, int left);
int SetPanelSize(int panel, int height, int width); // a maximised window is restored first
int SetPanelAttribute(int panel, int attribute, int value);
int SetPanelAttribute(int panel, int attribute, const char *value);
int GetPanelAttribute(int panel, int attribute, int *value);
int GetPanelAttribute(int panel, int attribute, std::string *value); // ATTR_PANEL_TITLE
int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData);

// ---- controls ----------------------------------------------------------------------------
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, unsigned int value);
int SetCtrlVal(int panel, int control, long value);
int SetCtrlVal(int panel, int control, double value);
int SetCtrlVal(int panel, int control, const char *value);
int SetCtrlVal(int panel, int control, const std::string &value);
int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, short *value);
int GetCtrlVal(int panel, int control, unsigned short *value);
int GetCtrlVal(int panel, int control, unsigned int *value);
int GetCtrlVal(int panel, int control, double *value);
int GetCtrlVal(int panel, int control, std::string *value);
// Text into a caller's buffer of `size` bytes, always zero-terminated.
int GetCtrlVal(int panel, int control, char *buffer, std::size_t size);

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char *value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int GetCtrlAttribute(int panel, int control, int attribute, double *value);
int GetCtrlAttribute(int panel, int control, int attribute, std::string *value);
int GetCtrlBoundingRect(int panel, int control, int *top, int *left, int *height, int *width);
int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData);
// Calls the control's callback now, as the toolkit would; returns what the callback returned
// (0 without callback).
int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2);
// The ids of the panel's controls, in ascending order.
int GetPanelCtrlIds(int panel, std::vector<int> *ids);
// New text message on a panel at (top, left); returns its control id.
int NewCtrl(int panel, int style, const char *label, int top, int left);
enum { CTRL_TEXT_MSG = 1 };

// Rings (RING / DROP controls)
int ReplaceListItem(int panel, int control, int index, const char *label, int value);
int DeleteListItem(int panel, int control, int index, int count); // count -1: to the end
int InsertListItem(int panel, int control, int index, const char *label, int value);
int GetNumListItems(int panel, int control, int *count);
int GetLabelFromIndex(int panel, int control, int index, std::string *label);
int GetValueFromIndex(int panel, int control, int index, int *value);
int GetIndexFromValue(int panel, int control, int *index, int value);
int GetCtrlIndex(int panel, int control, int *index); // -1 when the ring is empty
int SetCtrlIndex(int panel, int control, int index);

// Text boxes (TBOX controls). SetCtrlVal replaces the whole text; ReplaceTextBoxLine on a
// line beyond the end adds empty lines up to it.
int ResetTextBox(int panel, int control, const char *text);
int ReplaceTextBoxLine(int panel, int control, int line, const char *text);
int InsertTextBoxLine(int panel, int control, int line, const char *text); // line -1: append
int GetNumTextBoxLines(int panel, int control, int *count);
int GetTextBoxLine(int panel, int control, int line, std::string *text);

// Pictures (PICT controls and picture buttons). A relative name not found in the current
// folder is looked up among the images built into the panel resource (IMAGES of
// hx_add_panel_resource). A missing image leaves the picture empty and returns TK_ERR_FILE.
int DisplayImageFile(int panel, int control, const char *fileName);

// ---- graphs and strip charts ------------------------------------------------------------
// Plot calls return a plot handle (> 0). They only record the plot and mark the graph dirty;
// painting happens at most once per screen frame.
int PlotXY(int panel, int control, const double *x, const double *y, int count, int plotStyle,
           int pointStyle, int lineStyle, int color);
int PlotRectangle(int panel, int control, double x1, double y1, double x2, double y2,
                  int frameColor, int fillColor);
// Appends `count` values to a strip chart; values are interleaved by trace.
int PlotStripChart(int panel, int control, const double *values, int count, int start, int skip,
                   int dataType);
int ClearStripChart(int panel, int control);
int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh); // plot -1: all
enum { VAL_IMMEDIATE_DRAW = 1, VAL_DELAYED_DRAW = 2, VAL_NO_DRAW = 0 };
int RefreshGraph(int panel, int control);
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);
int GetAxisScalingMode(int panel, int control, int axis, int *mode, double *min, double *max);
int SetGraphCursor(int panel, int control, int cursor, double x, double y);
int GetGraphCursor(int panel, int control, int cursor, double *x, double *y);
int SetCursorAttribute(int panel, int control, int cursor, int attribute, int value);
int GetCursorAttribute(int panel, int control, int cursor, int attribute, int *value);
int SetTraceAttribute(int panel, int control, int trace, int attribute, int value);
int GetTraceAttribute(int panel, int control, int trace, int attribute, int *value);

// ---- popups ------------------------------------------------------------------------------
int ConfirmPopup(const char *title, const char *message); // 1 yes, 0 no
// Returns VAL_NO_FILE_SELECTED, VAL_EXISTING_FILE_SELECTED or VAL_NEW_FILE_SELECTED and the
// chosen path in `path`.
int FileSelectPopup(const char *directory, const char *defaultName, const char *pattern,
                    const char *title, int buttonKind, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string *path);

// Tests answer popups instead of an operator. A hook returns the answer at once; when no hook
// is installed, a real modal dialog is shown.
using ConfirmHook = int (*)(const char *title, const char *message);
using FileSelectHook = int (*)(const char *directory, const char *defaultName, const char *pattern,
                               const char *title, int buttonKind, std::string *path);
void SetConfirmPopupHook(ConfirmHook hook);
void SetFileSelectPopupHook(FileSelectHook hook);

// ---- pictures ----------------------------------------------------------------------------
// Saves the graph under the mouse, or the window under it when the mouse is over no graph, as
// a PNG file chosen with FileSelectPopup (an existing file only after ConfirmPopup). The
// toolkit calls it for Ctrl+Shift+S and the Print key in every window. 1 saved, 0 nothing
// saved (cancelled, or no window), TK_ERR_FILE when the file cannot be written.
int SavePictureUnderMouse();
// Saves the whole panel as it is shown now as a PNG file at `path` (written aside and renamed;
// an existing file that is not a regular file is left alone). 1 saved, TK_ERR_BAD_PANEL,
// TK_ERR_FILE.
int SavePanelPicture(int panel, const std::string &path);
