// The layout export table: one line per layout unit, export name -> unit.
// Included by LayoutExports.cpp only. Names are exact and case-sensitive.

// Remittance writers.
REMESSA(ex_gera_remessa_cobranca_athena, U_GeraRemessaCobrancaAthena)
REMESSA(ex_gera_remessa_cobranca_bradesco, U_GeraRemessaCobrancaBradesco)
REMESSA(ex_gera_remessa_cobranca_bradesco_sacador, U_GeraRemessaCobrancaBradescoSacador)
REMESSA(ex_gera_remessa_cobranca_brasil, U_GeraRemessaCobrancaBrasil)
REMESSA(ex_gera_remessa_cobranca_brasil_cbr641_7pos, U_GeraRemessaCobrancaBrasil_CBR641_7POS)
REMESSA(ex_gera_remessa_cobranca_fidcs_exodus, U_GeraRemessaCobrancaFIDCSEXODUS)
REMESSA(ex_gera_remessa_cobranca_cnab240, U_GeraRemessaCobrancaCNAB240)
REMESSA(ex_gera_remessa_cobranca_sicoob, U_GeraRemessaCobrancaSicoob)
REMESSA(ex_gera_remessa_cobranca_sicredi, U_GeraRemessaCobrancaSicredi)
REMESSA(ex_gera_remessa_cobranca_sicrediv1, U_GeraRemessaCobrancaSicrediv1)
REMESSA(ex_gera_remessa_cobranca_caixa, U_GeraRemessaCobrancaCaixa)
REMESSA(ex_gera_remessa_cobranca_caixav2, U_GeraRemessaCobrancaCaixaV2)

// Return readers: RETORNO(ex_importa_retorno_cobranca_<layout>, U_ImportaRetornoCobranca<Layout>)
