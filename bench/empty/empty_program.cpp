// Does nothing, linked to the shared libraries the game is: what starting any such process costs,
// the floor under bench/startup.sh's figures.
int main() { return 0; }
