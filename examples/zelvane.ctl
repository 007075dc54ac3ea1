; zelvane.ctl: every keyword, each with what it does. This is also the
; control file of the sample node in demo/node (all names invented): on a
; node of your own, change the paths (Drives, Squish, Echo, Trash) and keep
; the rest or leave it out. A line is a keyword, a blank and a value; the
; keywords match in the case written here; a line starting with ; is a comment.

; DOS drive letters and their folders, so that DOS paths of an old setup work:
; here F: is the folder fido beside this file (a relative folder is taken from
; the folder of zelvane.ctl). On a node of your own: Drives C=/srv/fido
Drives F=fido

; The areas file (the Squish configuration).
Squish F:\CONFIG\SQUISH\AREAS-CONFIGURATION\DEMO-NETWORK\SQUISH-AREAS.CFG

; Yes: the areas file is the AreaFile line of the ParToss configuration
; named by ParTossCFG instead of Squish.
ParToss No
ParTossCFG F:\CONFIG\PARTOSS.CFG

; An AreaFile line here replaces Squish (when ParToss is not Yes). Matched in
; any case.
; AreaFile F:\CONFIG\SQUISH\AREAS-CONFIGURATION\DEMO-NETWORK\SQUISH-AREAS.CFG

; The folder of the message bases that the purge (zelvane p, --dead,
; --erase-dead) searches for bases no area names.
Echo F:\ECHO

; What the areas file and this file are written in: CP866, KOI8-R, CP1251 or
; UTF-8. Leave it out for code page 866 shown as on DOS; zelvane --list writes
; the tags in the locale's character set.
Charset CP866

; How many leading characters of a long areas path the list's header keeps (3 to 44).
PathFirstChars 12

; The character shown beside a marked area, and whether Space also moves down.
Mark -
MarkDown Yes

; Yes: type the start of a tag to jump to it; Ctrl-Home and Ctrl-End.
QuickFind Yes

; Yes: the bottom row tells about the area under the cursor (place, marks,
; base path, size and date of its files).
AreaInfo Yes

; Yes: F5 to F8 (or Ctrl-K, Ctrl-U, Ctrl-R, Ctrl-N) mark and unmark many areas
; by tag pattern (RU.*) or link address (2:5020/52).
MarkKeys Yes

; Full: the list takes the whole window of a terminal larger than 80x25.
Window Full

; Every erased base goes to a folder of this run in the trash instead, with a
; copy of the backup: zelvane --trash-list shows what it holds. Leave it out
; to erase the files.
Trash F:\TRASH

; How many backups of the areas file are kept, 1 to 9: here .bak, .ba1 and .ba2.
Backups 3

; The purge spares a dead base whose newest file is younger than this many
; minutes: the screen's (zelvane p), which without the line spares nothing,
; and --erase-dead, which takes it for its --min-age (60 without the line).
; A tosser may make a new area's base before it adds the area's line: 60 is
; safe there; 0 spares nothing.
PurgeMinAge 60
; Every run that changes something appends what it did here, one line an
; event: its start, each area deleted with its line as it stood, each file
; erased or moved, the rewrite, the purge's count, a failure, its end. Leave
; it out for no log; the file is made (mode 0600) when missing.
Log F:\ZELVANE.LOG
