* near miss
