# fish completion for orvo and its companion programs. Installed under each
# program's name in fish's vendor_completions.d, so that each is loaded
# when its program is first completed; sourcing it once defines all four.

# orvo: its options are single words (-CG, +LR); -LIB= takes a folder.
complete -c orvo -f
for flag in - +
    set -l state (test $flag = + && echo on || echo off)
    complete -c orvo -a $flag"C" -d "all calendars $state"
    for pair in D:Discordian F:"French Republican" L:"Goddess Lunar" \
            E:"Great Empire" G:Gregorian I:Illuminati J:Julian \
            U:Jusanotoron M:Moon T:Thelemic
        set -l parts (string split -m 1 : -- $pair)
        complete -c orvo -a $flag"C$parts[1]" -d "$parts[2] $state"
    end
    complete -c orvo -a $flag"D" -d "debug lines $state"
    complete -c orvo -a $flag"L" -d "the event report $state"
    complete -c orvo -a $flag"LB" -d "birthdays $state"
    complete -c orvo -a $flag"LE" -d "events $state"
    complete -c orvo -a $flag"LR" -d "reminders $state"
    complete -c orvo -a $flag"S" -d "sorting $state"
end
complete -c orvo -a -F -d "force the date (-Fddmmyyyy)"
complete -c orvo -a -I -d "the information screen"
complete -c orvo -a "(__fish_complete_directories (string replace -r -- '^[-/+]LIB=' '' (commandline -ct)) | string replace -r '^' -- (string match -r -- '^[-/+]LIB=' (commandline -ct); or echo -LIB=))" \
    -n 'string match -qr -- "^[-/+]LIB=" (commandline -ct)' -d folder
complete -c orvo -a -LIB= -d "search this library folder"

complete -c orvo-check -s v -d "also say which files are read when, and the year folders"
complete -c orvo-check -s h -l help -d "print the usage and exit"
complete -c orvo-check -F

complete -c orvo-import -s o -x -a "(__fish_complete_directories)" -d "write monthly files into this folder"
complete -c orvo-import -l years -x -d "also write the dates that move into a folder a year (FROM-TO)"
complete -c orvo-import -s n -x -d "the name of the files written"
complete -c orvo-import -s I -x -a "(__fish_complete_directories)" -d "a calendar folder for #include"
complete -c orvo-import -s v -d "name every skipped line and its reason"
complete -c orvo-import -l force -d "replace files that orvo-import did not write"
complete -c orvo-import -l keep-going -d "write what was read although an input could not be"
complete -c orvo-import -l allow-empty -d "write the files although the inputs gave no date"
complete -c orvo-import -s h -l help -d "print the usage and exit"
complete -c orvo-import -F

complete -c orvo-ahead -s A -x -d "today and the days after it"
complete -c orvo-ahead -s B -x -d "today and the days before it"
complete -c orvo-ahead -s t -x -d "take this date (yyyymmdd) as today"
complete -c orvo-ahead -l no-today -d "leave today out: orvo shows it"
complete -c orvo-ahead -l since-last -d "also the days missed since the last run"
complete -c orvo-ahead -l leap-day -x -a "feb28 mar1 skip" -d "where 29 February birthdays go in other years"
complete -c orvo-ahead -l month -f -d "the month as a grid, then its days (--month=yyyy-mm another)"
complete -c orvo-ahead -l monday -d "weeks of the month from Monday"
complete -c orvo-ahead -l sunday -d "weeks of the month from Sunday"
complete -c orvo-ahead -s h -l help -d "print the usage and exit"
# A library folder, but not as the month of --month=.
complete -c orvo-ahead -f -n 'not string match -q -- "--month=*" (commandline -ct)' -a "(__fish_complete_directories)"
