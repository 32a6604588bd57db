// The host of the precompiled Qt headers that every program shares.
int main() { return 0; }
