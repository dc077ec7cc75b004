// Resource ids of the program's menu, dialog and controls (Resources/quorvane.rc).
#ifndef QUORVANE_RESOURCE_H
#define QUORVANE_RESOURCE_H

#define IDR_MAINMENU 101
#define IDD_NEWCHAIN 102
#define IDC_LINK1LENGTH 1002
#define IDC_LINK2LENGTH 1003
#define ID_FILE_NEWCHAIN 40001
#define ID_FILE_OPENDEBUGCONSOLE 40002
#define ID_FILE_CLOSEDEBUGCONSOLE 40003
#define ID_FILE_EXIT 40004
#define ID_HELP_HOWTO 40005
#define ID_HELP_ABOUT 40006

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
