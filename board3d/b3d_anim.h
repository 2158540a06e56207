// The level's animations advanced by an elapsed time: animated bitmaps, moving cells, animated objects.
#pragma once

// dt in the time units of the .def file's delays (the game passes its step time x 3.0).
void Update_Animated_Bitmaps(double dt);
void Update_Moving_Cells(double dt);
void Update_Animated_Objects(double dt);
// Forgets which moving cells have had their wrong height reported (a new level).
void Reset_Moving_Cell_Reports();
