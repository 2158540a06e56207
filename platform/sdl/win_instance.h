// One running program per window class, and the process priority the game asks for.
#pragma once

// Claims the class name for this program (an abstract local socket of the user's, named after the
// display and the class: programs on other displays do not see it); true when this program holds it now.
// Released when the program ends.
bool plat_instance_claim(const char* class_name);
// true when another running program holds the class; with raise it is asked to bring its window to the front.
bool plat_instance_signal(const char* class_name, bool raise);
// Answers requests of programs started later (run by the message pump); returns the raise requests taken.
int plat_instance_poll();
// Raise requests taken so far (for tests).
int plat_instance_raise_count();

// Recorded only: the layer never changes the scheduler.
bool plat_set_priority_class(unsigned priority);
unsigned plat_get_priority_class();
