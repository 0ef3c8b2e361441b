/* Quorvale: the envelope and label reports of the contacts module     */
/* that data written before version 1.03 lacks.  Each report is added  */
/* when no report of its name (case ignored) is in the item database.  */
ADDRESS = GetTypeGivenName('Address')
if ADDRESS = 0 then exit 0

have. = 0
do n = 1 to NumRecs()
  if GetRec(n) <> n then iterate
  if IsRecDeleted() = 'TRUE' then iterate
  if GetRecType() <> 9 then iterate
  key = translate(GetField(2))
  have.key = 1
end

/* name, width, height, page header, body box, across, down, address box */
call AddAddressReport 'Standard Envelope', 753, 424, 0, 135, 115, 562, 272, 0, 0, 425, 144, 247, 62
call AddAddressReport 'Shipping Label', 518, 415, 1, 13, 23, 388, 314, 2, 3, 137, 38, 236, 100
call AddAddressReport 'Avery 4144 Address Label', 549, 277, 0, 14, 54, 245, 94, 3, 10, 22, 61, 229, 67
call AddAddressReport 'Avery 5160 Address Laser Label', 709, 371, 0, 18, 64, 258, 94, 3, 10, 21, 73, 234, 73
call AddAddressReport 'Avery 5161 Address Laser Label', 709, 371, 0, 26, 160, 387, 94, 2, 10, 30, 165, 379, 75
call AddAddressReport 'Avery 5162 Address Laser Label', 709, 371, 0, 14, 108, 393, 125, 2, 7, 18, 115, 383, 69
call AddAddressReport 'Avery 5260 Address Laser Label', 709, 371, 0, 18, 64, 258, 94, 3, 10, 21, 73, 234, 73
call AddAddressReport 'Avery 5261 Address Laser Label', 709, 371, 0, 26, 160, 387, 94, 2, 10, 30, 165, 379, 75
call AddAddressReport 'Avery 5262 Address Laser Label', 709, 371, 0, 14, 108, 393, 125, 2, 7, 18, 115, 383, 69
call AddAddressReport 'Avery 5662 Clear Address Laser Label', 583, 226, 0, 0, 29, 400, 126, 2, 7, 5, 43, 359, 62
call AddAddressReport 'Avery 5920 Address Laser Label', 709, 371, 0, 18, 64, 258, 94, 3, 10, 21, 73, 234, 73
call AddAddressReport 'Avery 5922 Address Laser Label', 709, 371, 0, 14, 108, 393, 125, 2, 7, 18, 115, 383, 69
call AddAddressReport 'Avery 5932 Clear Address Laser Label', 583, 226, 0, 0, 29, 400, 126, 2, 7, 5, 43, 359, 62
call AddAddressReport 'Avery 5960 Address Laser Label', 709, 371, 0, 18, 64, 258, 94, 3, 10, 21, 73, 234, 73
call AddAddressReport 'Avery 5961 Address Laser Label', 709, 371, 0, 26, 160, 387, 94, 2, 10, 30, 165, 379, 75
call AddAddressReport 'Avery 5962 Address Laser Label', 709, 371, 0, 14, 108, 393, 125, 2, 7, 18, 115, 383, 69
call AddAddressReport 'Dennison Label 37-100', 549, 265, 0, 7, 48, 262, 93, 3, 9, 17, 53, 243, 26
exit 0

/* A report over the Address type: its body repeats across and down,   */
/* each block holding the address text (special control id 35).       */
AddAddressReport: procedure expose have. ADDRESS
  parse arg name, width, height, pageHeader, bx, by, bw, bh, across, down, ax, ay, aw, ah
  key = translate(name)
  if have.key then return
  call SetNewReport name, width, height, 0, '', ADDRESS, 0
  if pageHeader then
    call AddControlDef 26, '', 15, 343, 384, 48, 0, 'Page Header', 0, 0, 0, 0, 0, 0, 0, 0, '', '', 0
  call AddControlDef 26, '', bx, by, bw, bh, 0, 'Report Body', 0, across, down, 0, 0, 0, 0, 0, '', '', 0
  call AddControlDef 17, '', ax, ay, aw, ah, 0, 'Address Text', 0, 0, 0, 35, 0, 0, 0, 0, '', '', 0
  call SetControlFontInfo 'Times New Roman', 12
  call SaveRec
  have.key = 1
  return
