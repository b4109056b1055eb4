// Resource ids of the report manager: dialog templates, controls, commands, the icon and the
// strings of its language file "PellumoRes".
#pragma once

// Dialog templates.
constexpr unsigned IDD_PELLUMO_DIALOG = 103;
constexpr unsigned IDD_PELLUMO_OVERWRITE = 139;

// Icon and context menu.
constexpr unsigned IDI_PELLUMO = 316;
constexpr unsigned IDR_PELLUMO_MENU = 111;

// Controls of the report folder dialog.
constexpr int IDC_PELLUMO_FOLDER = 1000;
constexpr int IDC_PELLUMO_REFRESH = 1001;
constexpr int IDC_PELLUMO_BROWSE = 1002;
constexpr int IDC_PELLUMO_LIST = 1004;
constexpr int IDC_PELLUMO_COUNT = 1012;
constexpr int IDC_PELLUMO_DELETE = 1017;
constexpr int IDC_PELLUMO_OPEN = 1018;
constexpr int IDC_PELLUMO_COPY = 1019;
constexpr int IDC_PELLUMO_REPOSITORY = 1020;
constexpr int IDC_PELLUMO_LISTING_LABEL = 1023;
constexpr int IDC_PELLUMO_FRAME = 1025;
constexpr int IDC_PELLUMO_PROGRESS = 1026;
constexpr int IDC_PELLUMO_HELP = 57670;  // also the help command

// Buttons of the overwrite question.
constexpr int IDC_OVERWRITE_THIS = 1014;
constexpr int IDC_OVERWRITE_SKIP = 1015;
constexpr int IDC_OVERWRITE_ALL = 1016;
constexpr int IDC_OVERWRITE_STOP = 1017;

// Context menu commands.
constexpr unsigned ID_PELLUMO_DELETE = 32771;
constexpr unsigned ID_PELLUMO_OPEN = 32772;
constexpr unsigned ID_PELLUMO_COPY = 32773;

// Strings.
constexpr unsigned IDS_PELLUMO_COLUMN_NAME = 105;  // 105 to 109: the five column titles
constexpr unsigned IDS_PELLUMO_NO_SELECTION = 116;
constexpr unsigned IDS_PELLUMO_CAPTION = 117;
constexpr unsigned IDS_PELLUMO_OPEN_ONE = 120;
constexpr unsigned IDS_PELLUMO_PAGE_GONE = 121;
constexpr unsigned IDS_PELLUMO_CONFIRM_DELETE = 122;
constexpr unsigned IDS_PELLUMO_READ_ONLY = 123;
constexpr unsigned IDS_PELLUMO_COPIED_SOME = 127;
constexpr unsigned IDS_PELLUMO_COPY_FAILED = 134;
constexpr unsigned IDS_PELLUMO_NO_DESTINATION = 135;
constexpr unsigned IDS_PELLUMO_HELP_FILE = 140;
constexpr unsigned IDS_PELLUMO_COUNT = 145;
constexpr unsigned IDS_PELLUMO_INDEX_NOT_WRITTEN = 146;
constexpr unsigned IDS_PELLUMO_NOT_DELETED = 149;
constexpr unsigned IDS_PELLUMO_NO_FOLDER = 150;
constexpr unsigned IDS_PELLUMO_COPIED_ALL = 151;
constexpr unsigned IDS_PELLUMO_CHOOSE_REPOSITORY = 152;
