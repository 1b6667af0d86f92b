// drvn: lists a Renegade BBS's most downloaded files as a pipe-coded display
// file. main hands the command line to the host layer and the run driver.
int main() { return 0; }
