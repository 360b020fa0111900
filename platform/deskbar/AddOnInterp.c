// Makes a shared object startable as a program: the kernel hands it to this loader.
const char orv_program_interpreter[] __attribute__((section(".interp"), used)) =
	ORV_PROGRAM_INTERPRETER;
