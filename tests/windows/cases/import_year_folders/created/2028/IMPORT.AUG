*  IMPORT.AUG: imported by orvo-import; the dates of August 2028 alone.
*  source: Q:\BSD\CALENDAR.TXT
