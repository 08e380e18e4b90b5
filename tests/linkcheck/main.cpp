// The whole program of a link check: nothing of its own, so that every symbol the linked
// archive needs must come from that archive or the libraries below it.
int main()
{
    return 0;
}
