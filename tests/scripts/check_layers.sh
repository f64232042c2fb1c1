#!/usr/bin/env bash
# scripts/check-layers on small trees: a tree whose includes point down (or across one
# layer), quoted, in angle brackets or relative to the including file, passes quietly;
# each case adds one file that breaks a rule to that tree, and the check fails naming
# it. Last, the shipped tree passes.
set -u
check=$1
shipped=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A stand-in for the QtWidgets headers: the class headers the check reads names from.
mkdir "$work/qtwidgets"
touch "$work/qtwidgets/QWidget" "$work/qtwidgets/QDialog" "$work/qtwidgets/qwidget.h"

put() { # put TREE PATH LINE...: a source file of the given include lines
  local file="$1/src/$2"
  shift 2
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" > "$file"
}

base="$work/base"
put "$base" platform/bitmap.h '#pragma once' '#include <QImage>'
put "$base" platform/qt/qtdialogs.cpp '#include <QDialog>' '#include "platform/bitmap.h"'
put "$base" texts/uitexts.h '#include "effects/effectsettings.h"'
put "$base" effects/effectsettings.h '#include "platform/bitmap.h"' '#include "texts/uitexts.h"'
put "$base" poster/gif/gifpicture.h '#include "platform/bitmap.h"'
put "$base" launcher/posterlauncher.h '#include "platform/bitmap.h"'
put "$base" shell/projectmodel.h '#include "content/areakind.h"' '#include "effects/effectsettings.h"'
put "$base" content/areakind.h '#include "shell/projectmodel.h"'
put "$base" content/cardcontent.h '#include "effects/effectsettings.h"'
put "$base" content/picture/flashframes.cpp '#include "poster/gif/gifpicture.h"' \
  '  #  include "content/cardcontent.h" // spaced' '#include "flashframes.h"' '#include "../areakind.h"' \
  '#include <poster/gif/gifpicture.h>' '#include <vector>' '#include "./../../shell/projectmodel.h"'
put "$base" content/picture/flashframes.h '#include <platform/bitmap.h>'
put "$base" compiler/compilecarddata.cpp '#include "content/cardcontent.h"' '#include "link/cardlink.h"'
put "$base" link/cardlink.h '#include "compiler/compilecarddata.h"' '#include "texts/uitexts.h"'
put "$base" preview/previewengine.cpp '#include "shell/projectmodel.h"' '#include "content/areakind.h"'
put "$base" canvas/korvaview.h '#include "preview/previewengine.h"' '#include "compiler/compilecarddata.h"'
put "$base" canvas/ui/canvaswidget.cpp '#include <QWidget>' '#include "canvas/korvaview.h"'
put "$base" shell/ui/mainframe.cpp '#include "canvas/korvaview.h"' '#include "content/clock/ui/clockpane.h"' \
  '#include "launcher/posterlauncher.h"'
put "$base" content/clock/ui/clockpane.h '#include "shell/ui/mainframe.h"' '#include <QDialog>'
put "$base" content/text/textkinds.inc '#include "content/cardcontent.h"'

failed=0
run() { # run TREE: the check's exit status and what it printed
  out=$(QT_WIDGETS_INCLUDE="$work/qtwidgets" bash "$check" "$1" 2>&1)
  status=$?
}

run "$base"
if [ "$status" != 0 ] || [ -n "$out" ]; then
  echo "good tree: exit $status, expected a quiet success: $out"
  failed=1
fi

# label|file under src/|its include line
cases=(
  "kind includes the compiler|content/clock/datecrol.cpp|#include \"compiler/cardcontent.h\""
  "kind header includes the preview|content/text/textkinds.h|#include \"preview/previewengine.h\""
  "inc file includes the view|content/text/more.inc|#include \"canvas/korvaview.h\""
  "model includes the compiler|shell/glyphstrip.cpp|#include \"compiler/bitplanes.h\""
  "effects include the model|effects/previewstate.h|#include \"shell/records.h\""
  "effects include a kind|effects/previewengine.cpp|#include \"content/areakind.h\""
  "platform includes the texts|platform/messages.h|#include \"texts/uitexts.h\""
  "platform's Qt side includes the model|platform/qt/keyboardlocks.cpp|#include \"shell/projectmodel.h\""
  "poster codec includes a kind|poster/gif/gifframe.h|#include \"content/areakind.h\""
  "compiler includes the view|compiler/cardsources.cpp|#include \"canvas/korvaview.h\""
  "link includes the view|link/transfer.cpp|#include \"canvas/korvaview.h\""
  "view includes a pane|canvas/viewpane.cpp|#include \"content/clock/ui/clockpane.h\""
  "model includes its own folder's UI|shell/projectfile.cpp|#include \"shell/ui/mainframe.h\""
  "a folder no layer names|reports/report.cpp|#include \"platform/bitmap.h\""
  "kind includes the view in angle brackets|content/clock/clockview.cpp|#include <canvas/korvaview.h>"
  "kind includes the view by a relative path|content/picture/flashview.cpp|#include \"../../canvas/korvaview.h\""
  "codec includes a kind by a relative path|poster/gif/gifkind.h|#include \"../../content/areakind.h\""
  "model includes its UI in angle brackets|shell/projectset.cpp|#  include <shell/ui/mainframe.h>"
  "widgets outside a ui folder|content/clock/clockpieces.cpp|#include <QWidget>"
  "widget class header outside a ui folder|compiler/progress.h|#  include <QDialog>"
)
for c in "${cases[@]}"; do
  IFS='|' read -r label file line <<<"$c"
  tree="$work/case"
  rm -rf "$tree"
  cp -r "$base" "$tree"
  put "$tree" "$file" "$line"
  run "$tree"
  if [ "$status" != 1 ] || ! grep -q "src/$file" <<<"$out"; then
    echo "$label: exit $status, expected src/$file named: $out"
    failed=1
  fi
done

run "$shipped"
if [ "$status" != 0 ]; then
  echo "shipped tree: exit $status: $out"
  failed=1
fi

[ "$failed" = 0 ] && echo "check-layers: ${#cases[@]} bad trees refused, the good ones pass"
exit $failed
