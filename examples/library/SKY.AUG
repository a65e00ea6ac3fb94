*  SKY.AUG: astronomy and spaceflight in August (kind S).
*  A monthly file: read only while the date in force lies in August.
S08111999 A total eclipse of the Sun crosses Europe.
S0812     Around this night the Perseid meteor shower is at its peak.
S08121960 Echo 1, a balloon satellite that reflects radio signals, is launched.
S08191960 The dogs Belka and Strelka are launched into orbit and return safely the next day.
S08201977 Voyager 2 is launched on its tour of the outer planets.
S08242006 The International Astronomical Union decides that Pluto is a dwarf planet.
S08251989 Voyager 2 flies past Neptune.
S08252012 Voyager 1 crosses into interstellar space.
