// tovelka-render [--size WIDTHxHEIGHT] [--sheet SHEETFILE] INPUT OUTPUT
int main() { return 2; }
