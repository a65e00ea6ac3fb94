*  FAMÍLIA.AUG: imported by orvo-import; orvo reads it in August only.
*  source: Q:\Días\Calendario ñ.txt
