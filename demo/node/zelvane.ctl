; Zelvane control file of the demo node (all names invented)
; Drive F: is the folder fido of the node, so the DOS paths below find it.
Drives F=fido
Squish F:\CONFIG\SQUISH\AREAS-CONFIGURATION\DEMO-NETWORK\SQUISH-AREAS.CFG
PathFirstChars 12
Mark -
MarkDown Yes
Echo F:\ECHO
ParToss No
; The areas file is in code page 866: zelvane --list writes its tags in the locale's set
Charset CP866
QuickFind Yes
AreaInfo Yes
MarkKeys Yes
; Erased bases go to the trash folder of the node instead: zelvane --trash-list
Trash F:\TRASH
; The list takes the whole window of a terminal larger than 80x25.
Window Full
; Three backups of the areas file: .bak, .ba1 and .ba2.
Backups 3
