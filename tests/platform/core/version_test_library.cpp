// Returns the constant 23, without arguments, state or side effects.
int KivVersionTestLibrary() { return 23; }
