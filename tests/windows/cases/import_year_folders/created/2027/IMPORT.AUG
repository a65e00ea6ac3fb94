*  IMPORT.AUG: imported by orvo-import; the dates of August 2027 alone.
