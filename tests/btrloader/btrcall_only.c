/* Only the first of the record manager's two entries; never a working engine. */
#include <stdint.h>

__attribute__((visibility("default"))) int16_t BTRCALL(uint16_t operation, void* positionBlock, void* dataBuffer,
                                                       uint32_t* dataLength, void* keyBuffer, uint8_t keyLength,
                                                       int8_t keyNumber)
{
    (void)operation;
    (void)positionBlock;
    (void)dataBuffer;
    (void)dataLength;
    (void)keyBuffer;
    (void)keyLength;
    (void)keyNumber;
    return 1;
}
