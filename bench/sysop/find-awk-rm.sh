#!/bin/sh
# find-awk-rm.sh ECHO AREAS: the purge a sysop writes instead, in one pass,
# by the purge's rule: a base (a message-base file's name less its extension,
# in either case) is live while the path field (the third word) of any line
# of AREAS holds it, letter case aside; every file of a dead base goes. The
# areas file is read once, at the start. Every substring of each path field as
# long as some base is looked up among the bases: the substring rule at the
# cost of a hash look-up per character.
echo=$1
areas=$2
find "$echo" -maxdepth 1 -type f \( -iname '*.sqd' -o -iname '*.sqi' -o -iname '*.sql' \
  -o -iname '*.sqp' -o -iname '*._qd' -o -iname '*._qi' \) -printf '%f\n' |
  awk -v areas="$areas" -v echo="$echo" '
    {
      file[NR] = $0
      stem = toupper($0)
      sub(/\.[^.]*$/, "", stem)
      base[NR] = stem
      bases[stem] = 1
      lengths[length(stem)] = 1
    }
    END {
      while ((getline line < areas) > 0) {
        sub(/\r$/, "", line)
        if (split(line, word, /[ \t]+/) < 3) continue
        path = toupper(word[3])
        for (len in lengths) {
          for (i = 1; i + len - 1 <= length(path); i++) {
            part = substr(path, i, len)
            if (part in bases) live[part] = 1
          }
        }
      }
      for (k = 1; k <= NR; k++) if (!(base[k] in live)) print echo "/" file[k]
    }' |
  xargs -r -d '\n' rm -f --
