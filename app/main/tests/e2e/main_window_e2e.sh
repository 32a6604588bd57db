#!/usr/bin/env bash
# The program as a new user meets it, under a virtual X server: a fresh user
# folder per theme, a first start without a document (no empty tool box
# panel; a warning before any document stays in front of the window and a
# click on it dismisses it; the start page, its Digital Painting preset made
# with Create, and Ctrl+N with a size in centimetres), a PNG photo named on the command line and saved as a new
# PNG with the same pixels (Save As asks for the PNG settings), exported
# from the File menu and its print preview opened and cancelled, a marquee
# drag with its ants, Delete and Ctrl+Z, Add noise
# applied, undone and applied again with Ctrl+F, Hue Saturation applied,
# undone and applied again with Ctrl+Shift+F, Levels, Curves (a point
# dragged), Color Balance and White Balance (from the menu) applied and
# undone, Ctrl+I, Gaussian blur, a drop
# shadow from the Filter menu accepted, undone and redone, a layered
# file opened with Ctrl+O, both as tabs, Save As and a layered file that
# reads back equal, a large photo fitted on screen with no scroll bar
# under the pointer, Exit with no backup left;
# a second start refused and one that hands its JPEG over; a start with a
# component missing; SIGTERM ending in order. Pictures of each theme go to
# the gallery folder.
#   main_window_e2e.sh BUILD_DIR HELPER [GALLERY_DIR]
set -uo pipefail

source "$(dirname "$0")/e2e_support.sh"

HELPER="$2"
e2e_folders "$1" "${3:-$1/gallery/main-window}"

# The colour of one pixel of the screen, as six hex digits.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}' | head -1; }

# Whether a panel stands at the left edge of the window $1 with no document
# open: a column just inside its frame differs from the empty document area.
left_panel_shown() {
  local X Y WIDTH HEIGHT row area
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  row=$((Y + HEIGHT / 2))
  area=$(pixel $((X + 150)) $row)
  for dx in 3 4 5 6 7 8; do
    [ "$(pixel $((X + dx)) $row)" != "$area" ] && return 0
  done
  return 1
}

# The program $1's shown window called $2, other than its window $3.
preview_of() { xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | grep -vx "$3" | tail -1; }

# The program $1's shown window called "Warning", other than its window $2.
warning_of() { xdotool search --all --onlyvisible --pid "$1" --name '^Warning$' 2>/dev/null | grep -vx "$2" | tail -1; }

# No window manager runs: the keyboard goes where the focus is set.
focus() {
  [ -n "$1" ] && xdotool windowfocus --sync "$1" 2>/dev/null
  sleep 0.2
}

"$HELPER" write "$WORK/layers.velx" || { echo "FAIL: the sample file could not be written"; exit 1; }
convert -size 300x180 gradient:'#1060c0-#f0c040' -fill '#c02020' -draw 'circle 150,90 150,40' -depth 8 "$WORK/photo.png" \
  && convert "$WORK/photo.png" -quality 92 "$WORK/photo.jpg" \
  && convert -size 2560x1600 gradient:'#204080-#e0a060' -fill '#20a040' -draw 'circle 1280,800 1280,200' \
       -quality 90 "$WORK/large.jpg" \
  || { echo "FAIL: the sample photos could not be written"; exit 1; }
echo "not a picture" > "$WORK/broken.png"

for theme in Dark Light Medium; do
  lower=$(echo "$theme" | tr 'A-Z' 'a-z')

  # A start without a document: no tool registers here, so no tool box
  # panel shows. A warning raised before any document belongs to the
  # window: it stays in front of it, even raised over it as a desktop
  # raises a clicked window, and a click on its button dismisses it.
  home="$WORK/$theme-first"
  fresh_user "$home" "$theme"
  run_velmora "$home" "$PROGRAM" > "$WORK/$theme-first.out" 2>&1 &
  pid=$!
  if wait_for "log_of $home | grep -q 'The main window is shown.'" 30; then
    sleep 1
    win=$(window_of $pid)
    left_panel_shown "$win" && fail "$theme: an empty tool box panel shows"
    focus "$win"
    xdotool key ctrl+o
    if wait_for "xdotool search --onlyvisible --name 'Open image'" 10; then
      focus "$(xdotool search --onlyvisible --name 'Open image' | tail -1)"
      xdotool type --delay 2 "$WORK/broken.png"
      xdotool key Return
    else
      fail "$theme: no open dialog before any document"
    fi
    if wait_for "warning_of $pid $win | grep -q ." 10; then
      box=$(warning_of $pid "$win")
      xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$win")" \
        || fail "$theme: the warning does not belong to the main window"
      eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
      xdotool mousemove $((X + 40)) $((Y + HEIGHT + 40)) click 1
      xdotool windowraise "$win"
      sleep 0.5
      shoot "$lower-warning-before-any-document"
      # The box's button: at its bottom right corner.
      xdotool mousemove $((X + WIDTH - 46)) $((Y + HEIGHT - 22)) click 1
      wait_for "! warning_of $pid $win | grep -q ." 5 \
        || fail "$theme: a click on the warning's button did not dismiss it"
    else
      fail "$theme: a broken file raised no warning"
    fi
    # The start page is what a new user sees; its Digital Painting preset
    # opens New File on that template and Create makes it; then Ctrl+N, a
    # size in centimetres at the template's 150 ppi, and Create.
    wait_for "log_of $home | grep -q 'The start page is shown.'" 5 || fail "$theme: no start page at a first start"
    shoot "$lower-start-page"
    eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    # The second of the six preset buttons, centred under the title.
    xdotool mousemove $((X + WIDTH / 2 - 282)) $((Y + 497)) click 1
    if wait_for "xdotool search --onlyvisible --name '^New File$'" 10; then
      sleep 0.5
      shoot "$lower-new-file-digital-painting"
      focus "$(xdotool search --onlyvisible --name '^New File$' | tail -1)"
      xdotool key Return
      wait_for "log_of $home | grep -q 'A new document of 2560 x 1440 pixels'" 10 \
        || fail "$theme: Digital Painting made no 2560 x 1440 document"
    else
      fail "$theme: the Digital Painting preset opened no New File dialog"
    fi
    focus "$win"
    xdotool key ctrl+n
    if wait_for "xdotool search --onlyvisible --name '^New File$'" 10; then
      dialog=$(xdotool search --onlyvisible --name '^New File$' | tail -1)
      focus "$dialog"
      eval "$(xdotool getwindowgeometry --shell "$dialog" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
      # The unit: cm, the entry after px.
      xdotool mousemove $((X + 985)) $((Y + 100)) click 1
      sleep 0.5
      xdotool key Down Return
      sleep 0.3
      xdotool mousemove $((X + 826)) $((Y + 100)) click --repeat 3 1
      xdotool type --delay 20 "20"
      xdotool key Tab
      xdotool mousemove $((X + 902)) $((Y + 100)) click --repeat 3 1
      xdotool type --delay 20 "15"
      xdotool key Tab
      sleep 0.3
      shoot "$lower-new-file-in-centimetres"
      xdotool mousemove $((X + 973)) $((Y + 458)) click 1
      wait_for "log_of $home | grep -q 'A new document of 1181 x 886 pixels at 150 ppi'" 10 \
        || fail "$theme: 20 x 15 cm at 150 ppi made no 1181 x 886 document"
    else
      fail "$theme: Ctrl+N opened no New File dialog"
    fi
    # The menus answer again: Exit ends the program.
    focus "$win"
    xdotool key ctrl+q
    if wait_for "ended $pid" 20; then
      wait $pid || fail "$theme: exit code after the warning"
    else
      fail "$theme: the program did not end after the warning"; kill -9 $pid
    fi
  else
    fail "$theme: the window did not show without a document"; kill -9 $pid
  fi

  home="$WORK/$theme"
  fresh_user "$home" "$theme"
  run_velmora "$home" "$PROGRAM" "$WORK/photo.png" > "$WORK/$theme.out" 2>&1 &
  pid=$!
  if ! wait_for "log_of $home | grep -q 'The main window is shown.'" 30; then
    fail "$theme: the window did not show"; kill -9 $pid; continue
  fi
  wait_for "log_of $home | grep -q 'Document \"photo.png\" is shown.'" 20 || fail "$theme: the photo named on the command line did not open"
  # The real tools plug-in, not a stand-in of its name.
  log_of "$home" | grep -q 'Plugin: ".*/workshop.so" loaded successfully' || fail "$theme: the workshop plug-in did not load"
  log_of "$home" | grep -q 'The workshop holds ' || fail "$theme: the workshop plug-in is a stand-in"
  win=$(window_of $pid)
  [ -n "$win" ] || fail "$theme: no visible window"
  focus "$win"

  # The layers panel in its dock follows the photo; F7 hides it and shows it
  # again, in front of the panels it shares its place with.
  sleep 1
  shoot "$lower-layers-panel-before"
  xdotool key F7
  sleep 1
  shoot "$lower-layers-panel-hidden"
  [ "$(compare -metric AE "$GALLERY/$lower-layers-panel-before.png" "$GALLERY/$lower-layers-panel-hidden.png" null: 2>&1)" != "0" ] \
    || fail "$theme: F7 did not hide the layers panel"
  xdotool key F7
  sleep 1
  shoot "$lower-layers-panel"
  [ "$(compare -metric AE "$GALLERY/$lower-layers-panel.png" "$GALLERY/$lower-layers-panel-hidden.png" null: 2>&1)" != "0" ] \
    || fail "$theme: F7 did not show the layers panel again"
  rm -f "$GALLERY/$lower-layers-panel-before.png" "$GALLERY/$lower-layers-panel-hidden.png"
  focus "$win"

  # The marquee on the photo: M, a drag inside the red circle (found on the
  # screen), the marching ants; Delete (the layers panel's) and Ctrl+Z,
  # which brings back what it took.
  log_of "$home" | grep -q 'The workshop holds [1-9]' || fail "$theme: the workshop holds no tools"
  shoot "$lower-before-marquee"
  # Only the middle of the window: the thumbnails show the circle too.
  eval "$(xdotool getwindowgeometry --shell "$win" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  mx=$((X + WIDTH / 4)); my=$((Y + HEIGHT / 4))
  red=$(convert "$GALLERY/$lower-before-marquee.png" -crop "$((WIDTH / 2))x$((HEIGHT / 2))+$mx+$my" +repage \
          -fuzz 6% -fill black +opaque '#c02020' -fill white -opaque '#c02020' -format '%@' info: 2>/dev/null)
  if [[ "$red" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -gt 40 ] \
     && [ "${BASH_REMATCH[1]}" -lt 200 ]; then
    cw=${BASH_REMATCH[1]}; ch=${BASH_REMATCH[2]}; cx=$((mx + BASH_REMATCH[3])); cy=$((my + BASH_REMATCH[4]))
    inside_x=$((cx + cw / 2)); inside_y=$((cy + ch / 2))
    xdotool key m
    sleep 0.5
    shoot "$lower-marquee-active"
    xdotool mousemove $((cx + cw / 4)) $((cy + ch / 4))
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
    sleep 0.1
    xdotool mousemove $((cx + 3 * cw / 4)) $((cy + 3 * ch / 4))
    sleep 0.2
    xdotool mouseup 1
    sleep 1.5
    shoot "$lower-marquee-ants"
    # The ants over the circle: its part of the screen changed.
    region="${cw}x${ch}+${cx}+${cy}"
    convert "$GALLERY/$lower-marquee-active.png" -crop "$region" +repage "$WORK/circle-before.png"
    convert "$GALLERY/$lower-marquee-ants.png" -crop "$region" +repage "$WORK/circle-ants.png"
    changed=$(compare -metric AE "$WORK/circle-before.png" "$WORK/circle-ants.png" null: 2>&1)
    [[ "$changed" =~ ^[0-9]+$ ]] && [ "$changed" -gt 50 ] || fail "$theme: the marquee's drag showed no selection ($changed)"
    before=$(pixel $inside_x $inside_y)
    # Delete goes to the layers panel and takes the selected pixels; Ctrl+Z
    # gives them back.
    # The screen follows the composition with a delay under load: each
    # check waits for the pixel to change instead of a fixed time.
    xdotool key Delete
    wait_for "[ \"\$(pixel $inside_x $inside_y)\" != '$before' ]" 10 || fail "$theme: Delete left the selected pixels"
    shoot "$lower-marquee-deleted"
    xdotool key ctrl+z
    wait_for "[ \"\$(pixel $inside_x $inside_y)\" = '$before' ]" 10 || fail "$theme: Ctrl+Z did not bring the pixels back"
    shoot "$lower-marquee-undone"
    rm -f "$GALLERY/$lower-marquee-active.png"
  else
    fail "$theme: the photo's red circle is not on the screen ($red)"
  fi
  rm -f "$GALLERY/$lower-before-marquee.png"
  focus "$win"

  # Save As keeps the photo's format and pixels.
  xdotool key ctrl+shift+s
  wait_for "xdotool search --onlyvisible --name 'Save file'" 10 || fail "$theme: no Save As dialog for the photo"
  focus "$(xdotool search --onlyvisible --name 'Save file' | tail -1)"
  xdotool key ctrl+a
  xdotool type --delay 2 "$WORK/$theme-photo"
  xdotool key Return
  # Save As asks for the format's settings: the defaults, with Return.
  if wait_for "xdotool search --onlyvisible --name 'PNG compression settings'" 10; then
    sleep 0.5
    shoot "$lower-png-settings-on-save-as"
    focus "$(xdotool search --onlyvisible --name 'PNG compression settings' | tail -1)"
    xdotool key Return
  else
    fail "$theme: Save As asked for no PNG settings"
  fi
  wait_for "test -s '$WORK/$theme-photo.png'" 20 || fail "$theme: Save As wrote no PNG"
  wait_for "log_of $home | grep -q 'Document \"$theme-photo.png\" is saved.'" 10
  [ "$(compare -metric AE "$WORK/photo.png" "$WORK/$theme-photo.png" null: 2>&1)" = "0" ] \
    || fail "$theme: the saved photo differs"
  focus "$win"

  # File > Export to file (Alt+F, then up from the closed end past Exit,
  # Close all, Close, File info and Print): the main tool bar's format, a
  # typed name completed with its suffix, a flat copy of the photo's size;
  # the document keeps its own name.
  xdotool key alt+f
  sleep 0.5
  shoot "$lower-file-menu"
  xdotool key Up Up Up Up Up Up Return
  if wait_for "xdotool search --onlyvisible --name 'Save file'" 10; then
    focus "$(xdotool search --onlyvisible --name 'Save file' | tail -1)"
    xdotool key ctrl+a
    xdotool type --delay 2 "$WORK/$theme-export"
    xdotool key Return
    wait_for "log_of $home | grep -q 'Document \"$theme-photo.png\" is exported.'" 20 || fail "$theme: Export wrote nothing"
    exported=$(ls "$WORK/$theme-export".* 2>/dev/null | head -1)
    [ -n "$exported" ] && [ "$(identify -format '%wx%h' "$exported" 2>/dev/null)" = "300x180" ] \
      || fail "$theme: the exported copy is not the photo's size ($exported)"
  else
    fail "$theme: Export to file opened no dialog"
  fi
  focus "$win"

  # Ctrl+P: the print preview of the photo (its own window, titled with the
  # document's name; a search by that name finds the main window too) shows;
  # Escape cancels it and the window answers again.
  xdotool key ctrl+p
  if wait_for "preview_of $pid $theme-photo.png $win | grep -q ." 15; then
    sleep 1
    shoot "$lower-print-preview"
    focus "$(preview_of $pid "$theme-photo.png" "$win")"
    xdotool key Escape
    wait_for "! preview_of $pid $theme-photo.png $win | grep -q ." 10 \
      || fail "$theme: Escape did not close the print preview"
  else
    fail "$theme: Ctrl+P showed no print preview"
  fi
  focus "$win"

  # Filter > Add noise on the photo: the dialog over the view, OK (Return),
  # Ctrl+Z takes it back, Ctrl+F applies the accepted noise again.
  log_of "$home" | grep -q 'Plugin: ".*/filter.so" loaded successfully' || fail "$theme: the filter plug-in did not load"
  # The real adjustments plug-in, not a stand-in of its name.
  log_of "$home" | grep -q 'Plugin: ".*/adjustments.so" loaded successfully' || fail "$theme: the adjustments plug-in did not load"
  log_of "$home" | grep -q 'The adjustments plug-in holds ' || fail "$theme: the adjustments plug-in is a stand-in"
  xdotool key ctrl+alt+shift+z
  if wait_for "xdotool search --onlyvisible --name '^Add noise$'" 10; then
    sleep 1
    shoot "$lower-add-noise-dialog"
    focus "$(xdotool search --onlyvisible --name '^Add noise$' | tail -1)"
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^Add noise$'" 10 || fail "$theme: OK did not close Add noise"
    sleep 0.5
    focus "$win"
    xdotool key ctrl+z
    sleep 0.5
    xdotool key ctrl+f
    sleep 1
    shoot "$lower-add-noise-again"
    xdotool key ctrl+z
    sleep 0.5
  else
    fail "$theme: Ctrl+Alt+Shift+Z opened no Add noise dialog"
  fi
  focus "$win"

  # Filter > Gaussian blur: the dialog with its live preview, OK, Ctrl+Z.
  xdotool key ctrl+alt+shift+g
  if wait_for "xdotool search --onlyvisible --name '^Gaussian blur$'" 10; then
    sleep 1
    shoot "$lower-gaussian-blur-dialog"
    focus "$(xdotool search --onlyvisible --name '^Gaussian blur$' | tail -1)"
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^Gaussian blur$'" 10 || fail "$theme: OK did not close Gaussian blur"
    sleep 0.5
    focus "$win"
    shoot "$lower-gaussian-blur-applied"
    xdotool key ctrl+z
    sleep 0.5
  else
    fail "$theme: Ctrl+Alt+Shift+G opened no Gaussian blur dialog"
  fi
  focus "$win"

  # Adjust > Hue Saturation: the dialog over the split preview, the hue
  # slider dragged, OK (Return), Ctrl+Z; Ctrl+Shift+F applies the
  # same values again; Ctrl+I inverts the photo, Ctrl+Z takes it back.
  xdotool key ctrl+u
  if wait_for "xdotool search --onlyvisible --name '^Hue Saturation$'" 10; then
    dialog=$(xdotool search --onlyvisible --name '^Hue Saturation$' | tail -1)
    focus "$dialog"
    sleep 1
    shoot "$lower-hue-saturation-opened"
    # The hue slider's handle stands at the left of its groove, about 100
    # pixels in and 53 down; dragged to the right it turns the hue.
    xdotool mousemove --window "$dialog" 100 53 mousedown 1 sleep 0.2 \
      mousemove --window "$dialog" 140 53 sleep 0.2 mousemove --window "$dialog" 160 53 mouseup 1
    sleep 1.5
    shoot "$lower-hue-saturation-dialog"
    [ "$(compare -metric AE "$GALLERY/$lower-hue-saturation-opened.png" "$GALLERY/$lower-hue-saturation-dialog.png" null: 2>&1)" != "0" ] \
      || fail "$theme: dragging the hue slider changed nothing"
    rm -f "$GALLERY/$lower-hue-saturation-opened.png"
    focus "$dialog"
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^Hue Saturation$'" 10 || fail "$theme: OK did not close Hue Saturation"
    sleep 0.5
    focus "$win"
    xdotool key ctrl+z
    sleep 0.5
    xdotool key ctrl+shift+f
    sleep 1
    wait_for "! xdotool search --onlyvisible --name '^Hue Saturation$'" 10 || fail "$theme: Last adjustment left its dialog open"
    focus "$win"
    xdotool key ctrl+z
    sleep 0.5
  else
    fail "$theme: Ctrl+U opened no Hue Saturation dialog"
  fi
  focus "$win"
  # Adjust > Levels, Curves (a point of the curve dragged up) and Color
  # Balance from their keys: each dialog opens over the split preview and
  # OK closes it with one history row, which Ctrl+Z takes back.
  for entry in "ctrl+l:Levels" "ctrl+m:Curves" "ctrl+b:Color Balance"; do
    key="${entry%%:*}"
    name="${entry#*:}"
    slug=$(echo "$name" | tr 'A-Z ' 'a-z-')
    xdotool key "$key"
    if wait_for "xdotool search --onlyvisible --name '^$name\$'" 10; then
      dialog=$(xdotool search --onlyvisible --name "^$name\$" | tail -1)
      focus "$dialog"
      sleep 1
      if [ "$name" = Curves ]; then
        # The curve's black point lies about 85 in and 279 down; dragged up,
        # the shadows brighten.
        xdotool mousemove --window "$dialog" 85 279 mousedown 1 sleep 0.2 \
          mousemove --window "$dialog" 85 260 sleep 0.2 mousemove --window "$dialog" 85 235 mouseup 1
        sleep 1.5
      fi
      shoot "$lower-$slug-dialog"
      focus "$dialog"
      xdotool key Return
      wait_for "! xdotool search --onlyvisible --name '^$name\$'" 10 || fail "$theme: OK did not close $name"
      sleep 0.5
      focus "$win"
      xdotool key ctrl+z
      sleep 0.5
    else
      fail "$theme: ${key^} opened no $name dialog"
    fi
    focus "$win"
  done
  # Adjust > White Balance through the keyboard (Alt+D opens Adjust; Up
  # from the closed end reaches Selective Color, then White Balance): the
  # automatic correction is the default, OK applies it as one history row
  # and Ctrl+Z takes it back.
  xdotool key alt+d
  sleep 0.5
  xdotool key Up Up Return
  if wait_for "xdotool search --onlyvisible --name '^White Balance\$'" 10; then
    dialog=$(xdotool search --onlyvisible --name '^White Balance$' | tail -1)
    focus "$dialog"
    sleep 1
    shoot "$lower-white-balance-dialog"
    focus "$dialog"
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^White Balance\$'" 10 || fail "$theme: OK did not close White Balance"
    sleep 0.5
    focus "$win"
    xdotool key ctrl+z
    sleep 0.5
  else
    fail "$theme: the Adjust menu opened no White Balance dialog"
  fi
  focus "$win"
  shoot "$lower-before-invert"
  xdotool key ctrl+i
  sleep 1
  focus "$win"
  shoot "$lower-inverted"
  [ "$(compare -metric AE "$GALLERY/$lower-before-invert.png" "$GALLERY/$lower-inverted.png" null: 2>&1)" != "0" ] \
    || fail "$theme: Ctrl+I changed nothing"
  xdotool key ctrl+z
  sleep 0.5
  focus "$win"
  # Filter > Drop shadow through the keyboard (Alt+D opens Adjust, Right
  # the Filter menu; Down passes Last filter, Box blur and Gaussian blur):
  # the new layer shows the shadow, OK, Ctrl+Z takes the layer away, redo
  # gives it back.
  xdotool key alt+d
  sleep 0.5
  xdotool key Right
  sleep 0.5
  shoot "$lower-filter-menu"
  xdotool key Down Down Down Return
  if wait_for "xdotool search --onlyvisible --name '^Drop shadow$'" 10; then
    sleep 1
    shoot "$lower-drop-shadow-dialog"
    focus "$(xdotool search --onlyvisible --name '^Drop shadow$' | tail -1)"
    xdotool key Return
    wait_for "! xdotool search --onlyvisible --name '^Drop shadow$'" 10 || fail "$theme: OK did not close Drop shadow"
    sleep 0.5
    focus "$win"
    shoot "$lower-drop-shadow-applied"
    xdotool key ctrl+z
    sleep 0.5
    xdotool key ctrl+shift+z
    sleep 0.5
    shoot "$lower-drop-shadow-redone"
    xdotool key ctrl+z
    sleep 0.5
  else
    fail "$theme: the Filter menu opened no Drop shadow dialog"
  fi
  focus "$win"

  # Ctrl+O: the chooser, a typed name (its preview beside the list), Return.
  xdotool key ctrl+o
  wait_for "xdotool search --onlyvisible --name 'Open image'" 10 || fail "$theme: no open dialog"
  focus "$(xdotool search --onlyvisible --name 'Open image' | tail -1)"
  xdotool type --delay 2 "$WORK/layers.velx"
  sleep 1.5
  shoot "$lower-open-with-preview"
  xdotool key Return
  wait_for "log_of $home | grep -q 'Document \"layers.velx\" is shown.'" 20 || fail "$theme: the layered file did not open"
  sleep 1
  shoot "$lower-main-window-two-tabs"

  # Save As to a new file in the layered format.
  focus "$win"
  xdotool key ctrl+shift+s
  wait_for "xdotool search --onlyvisible --name 'Save file'" 10 || fail "$theme: no Save As dialog"
  focus "$(xdotool search --onlyvisible --name 'Save file' | tail -1)"
  xdotool key ctrl+a
  xdotool type --delay 2 "$WORK/$theme-saved.velx"
  xdotool key Return
  wait_for "test -s '$WORK/$theme-saved.velx'" 20 || fail "$theme: Save As wrote nothing"
  sleep 1
  "$HELPER" compare "$WORK/layers.velx" "$WORK/$theme-saved.velx" >/dev/null || fail "$theme: the saved file differs"

  # Fit on screen (after 100 %) shows the large photo whole: the window's
  # scroll bars, which show while the pointer is over a picture with
  # something to scroll, stay hidden. Pointer away, over the picture, away
  # again: the two last pictures of the screen are the same.
  focus "$win"
  xdotool key ctrl+o
  wait_for "xdotool search --onlyvisible --name 'Open image'" 10 || fail "$theme: no open dialog for the large photo"
  focus "$(xdotool search --onlyvisible --name 'Open image' | tail -1)"
  xdotool type --delay 2 "$WORK/large.jpg"
  xdotool key Return
  if wait_for "log_of $home | grep -q 'Document \"large.jpg\" is shown.'" 20; then
    focus "$win"
    xdotool key ctrl+1
    sleep 0.5
    xdotool key ctrl+0
    eval "$(xdotool getwindowgeometry --shell "$win")"
    over_x=$((X + WIDTH / 2)) over_y=$((Y + HEIGHT / 2))
    eval "$(xdotool getdisplaygeometry --shell)"
    away_y=$((HEIGHT - 1))
    xdotool mousemove 0 $away_y
    sleep 1.5
    xdotool mousemove $over_x $over_y
    sleep 1
    shoot "$lower-fitted-photo-under-the-pointer"
    xdotool mousemove 0 $away_y
    sleep 1
    import -window root "$WORK/$theme-pointer-away.png" 2>/dev/null
    differing=$(compare -metric AE "$GALLERY/$lower-fitted-photo-under-the-pointer.png" "$WORK/$theme-pointer-away.png" null: 2>&1)
    [ "${differing%%.*}" -lt 300 ] 2>/dev/null \
      || fail "$theme: a scroll bar shows over the fitted photo ($differing pixels change under the pointer)"
  else
    fail "$theme: the large photo did not open"
  fi

  # Exit: nothing changed, so nothing is asked and no backup stays.
  focus "$win"
  xdotool key ctrl+q
  if wait_for "ended $pid" 20; then
    wait $pid; code=$?
    [ $code -eq 0 ] || fail "$theme: exit code $code"
  else
    fail "$theme: Exit did not end the program"; log_of "$home" | tail -5; ps -o stat= -p $pid; kill -9 $pid
  fi
  [ -z "$(ls -A "$home/tmp/velmora-backup-$(id -u)" 2>/dev/null)" ] || fail "$theme: backups left after Exit"
  log_of "$home" | grep -q 'end application' || fail "$theme: no orderly shutdown"
done

# A second process while the first runs.
home="$WORK/instances"
fresh_user "$home" Dark
run_velmora "$home" "$PROGRAM" > "$WORK/first.out" 2>&1 &
first=$!
wait_for "log_of $home | grep -q 'IPC server has started.'" 30 || fail "instances: the first did not start"
wait_for "log_of $home | grep -q 'The main window is shown.'" 30
run_velmora "$home" "$PROGRAM" > "$WORK/refused.out" 2>&1 &
refused=$!
if wait_for "xdotool search --onlyvisible --pid $refused" 15; then
  sleep 0.5
  shoot "dark-second-instance-refused"
  focus "$(window_of $refused)"
  xdotool key Return
fi
if wait_for "ended $refused" 15; then
  wait $refused; [ $? -eq 0 ] || fail "refused second start: exit code"
else
  fail "refused second start did not end"; kill -9 $refused
fi
( run_velmora "$home" "$PROGRAM" "$WORK/photo.jpg" > "$WORK/handover.out" 2>&1 )
[ $? -eq 0 ] || fail "hand-over: exit code"
wait_for "log_of $home | grep -q 'Document \"photo.jpg\" is shown.'" 20 || fail "hand-over: the first instance did not open the JPEG"
sleep 1
shoot "dark-handed-over-jpeg"
kill -TERM $first
if wait_for "ended $first" 20; then
  log_of "$home" | grep -q 'end application' || fail "SIGTERM: no orderly shutdown"
else
  fail "SIGTERM did not end the first instance"; kill -9 $first
fi

# A component missing: the diagnostic report, closed by a key.
root="$WORK/install"
mkdir -p "$root/bin" "$root/plugins/general" "$root/plugins/brush"
cp "$PROGRAM" "$root/bin/"
[ -x "$BUILD/bin/VLWatchDog" ] && cp "$BUILD/bin/VLWatchDog" "$root/bin/"
ln -s "$BUILD/Resources" "$root/Resources"
for plugin in "$BUILD"/plugins/general/*.so; do
  [ "$(basename "$plugin")" = "filter.so" ] || ln -s "$plugin" "$root/plugins/general/"
done
for plugin in "$BUILD"/plugins/brush/*.so; do ln -s "$plugin" "$root/plugins/brush/"; done
home="$WORK/missing"
fresh_user "$home" Dark
run_velmora "$home" "$root/bin/Velmora" > "$WORK/missing.out" 2>&1 &
missing=$!
wait_for "log_of $home | grep -q 'Filters file is missing'" 30 || fail "missing component not reported"
sleep 1
shoot "dark-component-missing"
focus "$(window_of $missing)"
xdotool key Escape
wait_for "log_of $home | grep -q 'The main window is shown.'" 20 || fail "the window did not follow the report"
end_program $missing

report "main window"
