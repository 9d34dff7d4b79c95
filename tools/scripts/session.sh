# The headless session of ./play, also used to make the pictures of docs/playing.md: a new
# account logs on, makes a character and plays through the game's windows, writing a
# screenshot of each step. Usage: morvane_session_script SHOTS STAMP > script
# (SHOTS: the folder of the pictures; STAMP: six digits that make the account and the
# character new).
morvane_session_script() {
  local shots=$1 stamp=$2
  cat <<SCRIPT
# written by tools/scripts/session.sh
wait 600
shot $shots/1-logon.png
click 400 250
type guest$stamp
click 400 285
type morvane
wait 100
shot $shots/2-account.png
key Enter
await 3
wait 300
shot $shots/3-selection.png
click 420 183
type 나그네${stamp:2:4}
click 420 322
await 3
wait 300
shot $shots/4-created.png
click 290 162
await 9
wait 600
shot $shots/5-map.png
# The merchant, five cells left and three up: a double click opens his shop; two potions are
# dragged from his list into inventory slot 1 (the quantity window asks how many); then the
# shop is closed with its cancel button.
dblclick 64 92
wait 800
shot $shots/5a-shop.png
drag 194 215 519 163
wait 500
type 2
key enter
wait 500
shot $shots/5b-bought.png
click 355 280
wait 300
# To the anvil, five cells up and left; the materials of a dagger lie by it. The recipe book
# (a double click on the tool) finds them, the skill window makes the dagger in six seconds,
# and a double click takes it into the inventory.
down 40 40 right
wait 2600
up 40 40 right
wait 800
dblclick 160 228
wait 500
dblclick 128 228
wait 500
dblclick 160 252
wait 600
dblclick 192 178
wait 800
shot $shots/6a-skill.png
dblclick 408 44
wait 600
click 76 174
wait 400
click 60 322
wait 800
shot $shots/6b-recipes.png
click 128 322
wait 3000
shot $shots/6c-making.png
wait 4000
shot $shots/6d-made.png
dblclick 335 153
wait 600
click 336 123
wait 400
# The character's values (Alt+I), then a point of the best magic raised (Alt+6, a right press
# on the magic, its "+").
key i alt
wait 500
shot $shots/6e-character.png
key i alt
key 6 alt
wait 400
down 487 160 right
up 487 160 right
wait 800
click 296 140
wait 800
shot $shots/6f-best-magic.png
click 326 290
wait 300
key 1 alt
wait 300
down 330 230 right
wait 1500
up 330 230 right
wait 300
shot $shots/6-walked.png
# The chat line starts in Korean input: a finished word, then English after the Hangul key,
# then a syllable caught while it is being composed.
type 안녕하세요
key hangul
type  everyone
key enter
wait 300
key hangul
key g
key k
key s
wait 100
shot $shots/7-composing.png
key esc
# A whisper (to oneself, the only player here), then the history scrolled up a line.
type @쪽지 나그네${stamp:2:4} 잘 지내?
key enter
wait 500
key c alt
wait 100
click 444 28
wait 100
shot $shots/8-history.png
key c alt
# Print Screen: the server answers with a capture, written to capture/.
key printscreen
wait 600
shot $shots/9-captured.png
# The windows the server opens on request: the duel list, the storage password, the event
# entry, the search, the mini map (Alt+M), an item's details (a right press on the purse) and
# the help (F1); last the quit question (Alt+X), answered OK.
type /결투목록
key enter
wait 800
shot $shots/10a-duel-list.png
click 356 272
wait 400
type /비밀번호
key enter
wait 800
type abcd
key enter
type abcd
wait 200
shot $shots/10b-password.png
key enter
wait 600
type /응모
key enter
wait 800
type 나그네
key enter
type 안녕하세요
wait 200
shot $shots/10c-event.png
click 378 226
wait 600
type /찾기
key enter
wait 800
type 나그네${stamp:2:4}
wait 200
shot $shots/10d-search.png
key enter
wait 600
key m alt
wait 800
shot $shots/10e-mini-map.png
key m alt
wait 300
down 487 163 right
up 487 163 right
wait 800
shot $shots/10f-item-help.png
click 318 273
wait 300
key f1
wait 800
shot $shots/10g-help.png
click 283 281
wait 400
key x alt
wait 400
shot $shots/10h-quit.png
click 330 225
wait 1000
quit
SCRIPT
}
