// The yardstick for the game's start-up: the least an SFML program does to show a first frame
// with the game's largest picture. It opens a 1280 x 768 window, loads one PNG into a texture
// (the game's distance-field font page, 2048 x 1024, so that both read the same bytes), draws
// it once and returns right after the first display. The benchmark preloads the same probe
// into it as into the game, which ends it at the first buffer swap. Never part of the game.
//   vk_sfml_startup PICTURE
#include <SFML/Graphics.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: vk_sfml_startup PICTURE\n");
        return 2;
    }
    sf::RenderWindow window(sf::VideoMode(1280, 768), "Start-up reference",
                            sf::Style::Titlebar | sf::Style::Close);
    sf::Texture texture;
    if (!texture.loadFromFile(argv[1]))
        return 1;
    sf::Sprite sprite(texture);
    window.clear();
    window.draw(sprite);
    window.display();
    return 0;
}
