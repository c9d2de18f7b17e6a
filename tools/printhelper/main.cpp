// BrevadiPrintHelper IMAGE PRINTER ERRORFILE
int main() { return 1; }
