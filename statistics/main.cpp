// kivstats: the board's statistics program (statistics/kivstats.h).
#include "statistics/kivstats.h"

int main(int argc, char** argv) { return kivstats::Main(argc, argv); }
